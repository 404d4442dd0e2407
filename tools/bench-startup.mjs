// Starts the real reader N times (run inside tests/support/with-desktop) and prints the
// median time from the host's exec to the page's DOMContentLoaded, and the resident
// memory of the host and its web process once the page has loaded.
//   tests/support/with-desktop node tools/bench-startup.mjs [runs]
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { startReader } from '../tests/support/webdriver.mjs';

const runs = Number(process.argv[2] ?? 5);
const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');
const ticks = 100; // USER_HZ on Linux
const bootTime = Number(/btime (\d+)/.exec(readFileSync('/proc/stat', 'utf8'))[1]);

function processes() {
  return readdirSync('/proc').filter((name) => /^\d+$/.test(name)).flatMap((pid) => {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const command = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      const rss = Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0);
      return [{ pid: Number(pid), command, started: bootTime * 1000 + (Number(fields[19]) * 1000) / ticks, rss }];
    } catch {
      return [];
    }
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const samples = [];
for (let i = 0; i < runs; i += 1) {
  const reader = await startReader(binary);
  const loaded = await reader.waitFor(`
    const [entry] = performance.getEntriesByType('navigation');
    return entry && entry.domContentLoadedEventStart > 0 && performance.timeOrigin + entry.domContentLoadedEventStart;`,
  'DOMContentLoaded');
  await sleep(1000); // let the page settle before reading memory
  const all = processes();
  const host = all.filter((p) => p.command[0] === binary).sort((a, b) => b.started - a.started)[0];
  const web = all.filter((p) => p.command.some((part) => part.endsWith('WebKitWebProcess')))
    .sort((a, b) => b.started - a.started)[0];
  samples.push({ startup: loaded - host.started, hostRss: host.rss, webRss: web?.rss ?? 0 });
  await reader.quit();
  await sleep(500);
}

const show = (kb) => `${(kb / 1024).toFixed(1)} MiB`;
console.log(`runs: ${runs}`);
console.log(`exec to DOMContentLoaded, median: ${Math.round(median(samples.map((s) => s.startup)))} ms ` +
  `(process start read from /proc, 10 ms steps)`);
console.log(`resident memory after load, median: host ${show(median(samples.map((s) => s.hostRss)))}, ` +
  `web process ${show(median(samples.map((s) => s.webRss)))}`);
