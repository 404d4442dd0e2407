// A small W3C WebDriver client for WebKitWebDriver driving the real reader window.
import { spawn, execFileSync } from 'node:child_process';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { answerOf, driverScript } from './in-page.mjs';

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
// With `attached`, the test starts the reader itself and the driver joins it through its
// inspector server: such a session outlives a crash of the web process, which a session
// the driver started ends.
export async function startReader(binary, { args = [], env = process.env, attached = false } = {}) {
  const port = await freePort();
  const inspector = attached ? `127.0.0.1:${await freePort()}` : null;
  const own = attached
    ? spawn(binary, ['--automation', ...args], { env: { ...env, WEBKIT_INSPECTOR_SERVER: inspector }, stdio: 'ignore' })
    : null;
  const driver = spawn('WebKitWebDriver', [`--port=${port}`, ...(attached ? [`--target=${inspector}`] : [])],
    { env, stdio: ['ignore', 'ignore', 'pipe'] });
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
  const capabilities = attached ? {} : { 'webkitgtk:browserOptions': { binary, args: ['--automation', ...args] } };
  async function newSession() {
    for (let tries = 0; ; tries += 1) {
      // An attached reader may not be listening yet.
      const session = await call(base, 'POST', '/session', { capabilities: { alwaysMatch: capabilities } })
        .catch((error) => { if (!attached || tries > 100) throw error; return sleep(100); });
      if (session) return `/session/${session.sessionId}`;
    }
  }
  let prefix = await newSession();
  // The driver ends a session whose page crashed while it was asked something; on an
  // attached reader a new session takes its place.
  async function command(method, path, body) {
    try {
      return await call(base, method, prefix + path, body);
    } catch (error) {
      if (!attached || !error.message.includes('invalid session id')) throw error;
      prefix = await newSession();
      return call(base, method, prefix + path, body);
    }
  }
  const reader = {
    get: (path) => command('GET', path),
    // Runs an async function body in the page; `arguments[0]` is `arg`.
    run: (body, arg = null) => command('POST', '/execute/async', { script: body, args: [arg] }),
    script: (body, arg = null) => command('POST', '/execute/sync', { script: body, args: [arg] }),
    // Runs the body of an async function in the page, with `arg`, and gives what it returns;
    // an error in the page is thrown here.
    inPage: async (body, arg = null) => answerOf(await reader.run(driverScript(body), arg)),
    // A click of the X server's pointer in the middle of the first element `css` finds: a
    // reader's own click, which a script's click() is not (WebKitWebDriver clicks no element here).
    async click(css) {
      const { x, y } = await reader.script(`const box = document.querySelector(arguments[0]).getBoundingClientRect();
        return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };`, css);
      execFileSync('xdotool', ['mousemove', '--window', reader.window(), String(x), String(y), 'click', '1']);
    },
    // The reader's window on the X server, for xdotool.
    window: () => execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velmora Bible Reader$'],
      { encoding: 'utf8' }).trim().split('\n')[0],
    // Keys typed into the window as a reader types them (xdotool names: "Return", "ctrl+plus").
    press: (...keys) => execFileSync('xdotool', ['windowfocus', '--sync', reader.window(), 'key', ...keys]),
    async waitFor(body, what, timeout = 20000) {
      const until = Date.now() + timeout;
      for (;;) {
        const value = await reader.script(body).catch(() => null);
        if (value) return value;
        if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
        await sleep(100);
      }
    },
    // Waits until the reading page has drawn its first sheet.
    waitForPage: () => reader.waitFor('return document.querySelector("#page > .sheet") !== null', 'the reading page'),
    // Ends the session and waits until the reader itself has ended.
    async quit() {
      await call(base, 'DELETE', prefix).catch(() => {});
      driver.kill();
      own?.kill();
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
