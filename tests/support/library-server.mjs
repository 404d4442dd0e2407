// Starts the stand-in Scripture library (host/tests/library_server.py) on 127.0.0.1 over
// HTTPS with its own throw-away certificate authority, and gives what the reader under
// test needs to download from it and trust it.
import { spawn } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';

const script = path.resolve('host/tests/library_server.py');

export async function startLibrary() {
  const folder = await mkdtemp(path.join(tmpdir(), 'library-'));
  const server = spawn('python3', [script, folder], { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = createInterface({ input: server.stdout })[Symbol.asyncIterator]();
  const first = await lines.next();
  const port = /^port (\d+)$/.exec(first.value ?? '')?.[1];
  if (!port) throw new Error('the library server did not start');
  return {
    // The folder it serves: its "updates" folder at /updates/, and zips a test puts there.
    folder,
    address: `https://127.0.0.1:${port}`,
    // The environment of the reader under test.
    env: {
      ...process.env,
      READER_TEST_LIBRARY: `https://127.0.0.1:${port}`,
      READER_TEST_CERTIFICATES: path.join(folder, 'authority.pem'),
    },
    // The server's line for the next request it finished: the path and "complete" or "cut".
    next: async () => (await lines.next()).value,
    async stop() {
      server.kill();
      await rm(folder, { recursive: true, force: true });
    },
  };
}
