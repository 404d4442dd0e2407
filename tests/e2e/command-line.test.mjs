// The reader's command line as a Debian user meets it, with no display to open a window on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import path from 'node:path';
import { version } from '../support/version.mjs';

const binary = path.resolve(process.env.READER_BINARY ?? 'build/velmora-bible-reader');

test('--help and --version answer without a display; an unknown option or no display ends with a message', () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const cases = [
    { args: ['--help'], status: 0, out: /^Usage: velmora-bible-reader \[FILE…\]\n\nEach FILE .*\.biblestudy.*\n[^]*--version/ },
    { args: ['some.biblestudy', '--version'], status: 0, out: new RegExp(`^velmora-bible-reader ${version}\n$`) },
    { args: ['--bogus', '--help'], status: 2, errors: /^velmora-bible-reader: unknown option --bogus[^\n]*\n$/ },
    { args: [], status: 1, errors: /^the reader window could not be opened: no display could be opened\n$/ },
  ];
  for (const { args, status, out = /^$/, errors = /^$/ } of cases) {
    const run = spawnSync(binary, args, { env, encoding: 'utf8', timeout: 20000 });
    assert.equal(run.status, status, `${args}: ${run.stderr}`);
    assert.match(run.stdout, out, String(args));
    assert.match(run.stderr, errors, String(args));
  }
});
