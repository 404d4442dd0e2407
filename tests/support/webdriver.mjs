// A small W3C WebDriver client for WebKitWebDriver driving the real reader window.
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

async function call(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

// Starts WebKitWebDriver and a session on `binary`; the session's window is the reader's.
export async function startReader(binary, { args = [], env = process.env } = {}) {
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  driver.stderr.on('data', (chunk) => { log += chunk; });
  const base = `http://127.0.0.1:${port}`;
  for (let tries = 0; ; tries += 1) {
    try {
      await call(base, 'GET', '/status');
      break;
    } catch (error) {
      if (tries > 100) throw new Error(`WebKitWebDriver did not start: ${log}`);
      await sleep(100);
    }
  }
  const session = await call(base, 'POST', '/session', {
    capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] } } },
  });
  const prefix = `/session/${session.sessionId}`;
  const reader = {
    get: (path) => call(base, 'GET', prefix + path),
    // Runs an async function body in the page; `arguments[0]` is `arg`.
    run: (body, arg = null) => call(base, 'POST', prefix + '/execute/async', { script: body, args: [arg] }),
    script: (body, arg = null) => call(base, 'POST', prefix + '/execute/sync', { script: body, args: [arg] }),
    // A click of the X server's pointer in the middle of the first element `css` finds: a
    // reader's own click, which a script's click() is not (WebKitWebDriver clicks no element here).
    async click(css) {
      const { x, y } = await reader.script(`const box = document.querySelector(arguments[0]).getBoundingClientRect();
        return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };`, css);
      const [window] = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velmora Bible Reader$'],
        { encoding: 'utf8' }).trim().split('\n');
      execFileSync('xdotool', ['mousemove', '--window', window, String(x), String(y), 'click', '1']);
    },
    async waitFor(body, what, timeout = 20000) {
      const until = Date.now() + timeout;
      for (;;) {
        const value = await reader.script(body).catch(() => null);
        if (value) return value;
        if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
        await sleep(100);
      }
    },
    // Ends the session and waits until the reader itself has ended.
    async quit() {
      await call(base, 'DELETE', prefix).catch(() => {});
      driver.kill();
      for (let tries = 0; tries < 100; tries += 1) {
        try {
          execFileSync('pgrep', ['-f', binary]);
        } catch {
          return;
        }
        await sleep(100);
      }
    },
  };
  return reader;
}
