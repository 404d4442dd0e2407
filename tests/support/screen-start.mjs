// One start of a window program, read from the screen: exec → the first text painted, exec →
// the text as it stays (polled with xwd every few tens of ms), and the proportional memory
// (PSS) of its whole process tree once it has settled. Runs inside tests/support/with-desktop.
import { spawn, execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { setTimeout as sleep } from 'node:timers/promises';
import { family } from './processes.mjs';

// Where both windows draw their text: below the reader's bar, inside the 1200 × 820 window.
const area = { left: 0, top: 100, right: 1200, bottom: 820 };

function grabOnce() {
  return new Promise((resolve, reject) => {
    execFile('xwd', ['-root', '-silent'], { encoding: 'buffer', maxBuffer: 64 << 20 }, (error, out) => (error ? reject(error) : resolve(out)));
  });
}

// xwd fails with BadWindow when a window it is reading goes away meanwhile (a window of the
// program that just ended, or a tooltip): then the next dump is taken.
async function grab() {
  for (let tries = 1; ; tries += 1) {
    try {
      return await grabOnce();
    } catch (error) {
      if (tries === 3 || !/BadWindow/.test(error.message)) throw error;
    }
  }
}

// Whether the area shows text, and a hash of it, from an xwd dump of 24-bit colour, packed in
// 3 or 4 bytes a pixel.
function look(dump) {
  const field = (i) => dump.readUInt32BE(i * 4);
  const [headerSize, depth, width, height, bytesPerLine, colours] = [field(0), field(3), field(4), field(5), field(12), field(19)];
  const step = field(11) / 8;
  if (depth !== 24 || (step !== 3 && step !== 4)) throw new Error(`xwd gave a screen of depth ${depth}, ${step} bytes a pixel`);
  const little = field(7) === 0;
  const start = headerSize + colours * 12;
  const hash = createHash('sha1');
  let dark = 0;
  let paper = 0;
  for (let y = area.top; y < Math.min(area.bottom, height); y += 1) {
    const row = dump.subarray(start + y * bytesPerLine + area.left * step, start + y * bytesPerLine + Math.min(area.right, width) * step);
    hash.update(row);
    for (let x = 0; x < row.length; x += step) {
      const [red, green, blue] = little ? [row[x + 2], row[x + 1], row[x]] : [row[x + step - 3], row[x + step - 2], row[x + step - 1]];
      const light = red * 0.3 + green * 0.59 + blue * 0.11;
      if (light < 110) dark += 1;
      else if (light > 200) paper += 1;
    }
  }
  // Text: some dark pixels on a mostly light page (the bare screen behind is dark or a weave).
  return { text: dark > 300 && paper > 4 * dark, hash: hash.digest('hex') };
}

// The PSS in KiB of a process and everything it started.
function treePss(root) {
  let total = 0;
  for (const pid of family([root])) {
    try {
      total += Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))?.[1] ?? 0);
    } catch {
      // ended meanwhile
    }
  }
  return total;
}

export async function startOnce(binary, env = process.env) {
  const shots = [];
  const started = performance.now();
  const child = spawn(binary, [], { env, stdio: 'ignore' });
  const ended = new Promise((resolve) => child.on('exit', resolve));
  let firstInk = null;
  while (performance.now() - started < 20000) {
    const at = performance.now() - started;
    const seen = look(await grab());
    shots.push({ at, ...seen });
    if (firstInk === null && seen.text) firstInk = at;
    if (firstInk !== null && at - firstInk > 1500) break;
  }
  if (firstInk === null) throw new Error(`${binary} painted no text within 20 s`);
  const last = shots.at(-1).hash;
  const settled = shots.find((shot, i) => shots.slice(i).every((later) => later.hash === last)).at;
  await sleep(1000);
  const pss = treePss(child.pid);
  child.kill('SIGTERM');
  await ended;
  await sleep(500);
  return { firstInk, settled, pss };
}

