// Two real Syncthing instances keeping two reader folders the same, as on two computers.
// Everything stays on 127.0.0.1: no discovery, relays, NAT, usage or crash reports, upgrades.
// Each instance has its own home in a temp folder and only the other as a device.
//
// Travel time, measured on 14 saves (a .part file renamed over notes.json in A, until B's bytes
// match): median 1.5 s, all but one between 0.8 and 1.5 s (one 0.05 s, a rescan coming first); the
// fsWatcher's 1 s delay, Syncthing's smallest, is most of it. The pair starts and first settles in about 3 s; settled() takes at least its `quiet` 1 s.
import { execFile, spawn } from 'node:child_process';
import { createHash, randomBytes } from 'node:crypto';
import { closeSync, openSync, readFileSync } from 'node:fs';
import { mkdir, mkdtemp, readdir, readFile, readlink, rm, writeFile } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

const sides = ['a', 'b'];
const other = { a: 'b', b: 'a' };
// Syncthing's own names, and the reader's temporary files, which it renames over the real ones.
const notContent = (name) => name === '.stfolder' || name === '.stversions' || name === '.stignore'
  || name.endsWith('.part') || /^(\.syncthing\.|~syncthing~).*\.tmp$/.test(name);

// Free loopback ports, held together while picked so that none is handed out twice.
async function freePorts(count) {
  const servers = await Promise.all(Array.from({ length: count }, () => new Promise((resolve, reject) => {
    const server = createServer().once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  })));
  const ports = servers.map((server) => server.address().port);
  await Promise.all(servers.map((server) => new Promise((resolve) => server.close(resolve))));
  return ports;
}

const xml = (text) => String(text).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

// A folder element in full: one read from config.xml takes no defaults for what it leaves out
// (maxConflicts would be 0, and the loser of a conflict lost without a copy).
function configXml({ me, peer, folderId, folder, guiPort, apiKey, rescanIntervalS }) {
  const device = (side) => `
    <device id="${side.id}" name="${side.name}" compression="metadata" introducer="false">
        <address>tcp://127.0.0.1:${side.listenPort}</address>
        <autoAcceptFolders>false</autoAcceptFolders>
    </device>`;
  return `<configuration version="36">
    <folder id="${xml(folderId)}" label="${xml(folderId)}" path="${xml(folder)}" type="sendreceive"
            rescanIntervalS="${rescanIntervalS}" fsWatcherEnabled="true" fsWatcherDelayS="1" ignorePerms="true" autoNormalize="true">
        <filesystemType>basic</filesystemType>
        <device id="${me.id}"></device>
        <device id="${peer.id}"></device>
        <minDiskFree unit="%">0</minDiskFree>
        <versioning>
            <cleanupIntervalS>3600</cleanupIntervalS>
            <fsPath></fsPath>
            <fsType>basic</fsType>
        </versioning>
        <copiers>0</copiers>
        <pullerMaxPendingKiB>0</pullerMaxPendingKiB>
        <hashers>0</hashers>
        <order>random</order>
        <ignoreDelete>false</ignoreDelete>
        <scanProgressIntervalS>0</scanProgressIntervalS>
        <pullerPauseS>1</pullerPauseS>
        <maxConflicts>10</maxConflicts>
        <disableSparseFiles>false</disableSparseFiles>
        <disableTempIndexes>false</disableTempIndexes>
        <paused>false</paused>
        <weakHashThresholdPct>25</weakHashThresholdPct>
        <markerName>.stfolder</markerName>
        <copyOwnershipFromParent>false</copyOwnershipFromParent>
        <modTimeWindowS>0</modTimeWindowS>
        <maxConcurrentWrites>2</maxConcurrentWrites>
        <disableFsync>false</disableFsync>
        <blockPullOrder>standard</blockPullOrder>
        <copyRangeMethod>standard</copyRangeMethod>
        <caseSensitiveFS>false</caseSensitiveFS>
        <junctionsAsDirs>false</junctionsAsDirs>
    </folder>${device(me)}${device(peer)}
    <gui enabled="true" tls="false" debugging="false">
        <address>127.0.0.1:${guiPort}</address>
        <apikey>${apiKey}</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:${me.listenPort}</listenAddress>
        <globalAnnounceServer></globalAnnounceServer>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <reconnectionIntervalS>5</reconnectionIntervalS>
        <relaysEnabled>false</relaysEnabled>
        <startBrowser>false</startBrowser>
        <natEnabled>false</natEnabled>
        <urAccepted>-1</urAccepted>
        <urSeen>3</urSeen>
        <urURL></urURL>
        <restartOnWakeup>false</restartOnWakeup>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <releasesURL></releasesURL>
        <crashReportingEnabled>false</crashReportingEnabled>
        <crashReportingURL></crashReportingURL>
        <stunServer></stunServer>
        <announceLANAddresses>false</announceLANAddresses>
        <setLowPriority>false</setLowPriority>
        <minHomeDiskFree unit="%">0</minHomeDiskFree>
    </options>
</configuration>
`;
}

// Every file and folder under `root` that the two sides should share, by relative path, with
// its bytes (a link's target); null when something changed under the walk.
async function snapshot(root) {
  const entries = new Map();
  async function walk(relative) {
    for (const entry of await readdir(path.join(root, relative), { withFileTypes: true })) {
      if (notContent(entry.name)) continue;
      const name = path.join(relative, entry.name);
      if (entry.isDirectory()) {
        entries.set(name, 'folder');
        await walk(name);
      } else if (entry.isFile()) {
        entries.set(name, await readFile(path.join(root, name)));
      } else if (entry.isSymbolicLink()) {
        entries.set(name, `link ${await readlink(path.join(root, name))}`);
      }
    }
  }
  try {
    await walk('');
  } catch (error) {
    if (error.code === 'ENOENT' || error.code === 'ENOTDIR') return null;
    throw error;
  }
  const hash = createHash('sha256');
  for (const name of [...entries.keys()].sort()) hash.update(`${name}\0`).update(entries.get(name)).update('\0');
  return { digest: hash.digest('hex'), names: [...entries.keys()].sort() };
}

// Conflict copies under `root`, by relative path.
async function conflictsUnder(root) {
  const found = [];
  for (const entry of await readdir(root, { recursive: true, withFileTypes: true })) {
    if (entry.name.includes('.sync-conflict-')) found.push(path.relative(root, path.join(entry.parentPath ?? entry.path, entry.name)));
  }
  return found.sort();
}

// Starts two Syncthing instances sharing `folderA` and `folderB` (made if missing) as one folder,
// and resolves once they are connected and the folders are the same.
export async function startSyncedFolders(folderA, folderB, { timeout = 30000, folderId = 'reader', rescanIntervalS = 10 } = {}) {
  const root = await mkdtemp(path.join(tmpdir(), 'syncthing-pair-'));
  const ports = await freePorts(4);
  const state = Object.fromEntries(sides.map((side, index) => [side, {
    name: side,
    folder: path.resolve(side === 'a' ? folderA : folderB),
    home: path.join(root, side),
    log: path.join(root, `${side}.log`),
    listenPort: ports[index],
    guiPort: ports[2 + index],
    apiKey: randomBytes(16).toString('hex'),
    child: null,
    exited: null,
  }]));
  let failure = null;
  let closed = false;

  const tail = (side, lines = 30) => {
    let text = '';
    try { text = readFileSync(state[side].log, 'utf8'); } catch { /* not started yet */ }
    return `--- syncthing ${side}'s log, last lines:\n${text.trimEnd().split('\n').slice(-lines).join('\n')}`;
  };
  const fail = (message) => new Error(`${message}\n${sides.map((side) => tail(side)).join('\n')}`);

  async function rest(side, route) {
    const { guiPort, apiKey } = state[side];
    const response = await fetch(`http://127.0.0.1:${guiPort}${route}`,
      { headers: { 'X-API-Key': apiKey }, signal: AbortSignal.timeout(3000) });
    if (!response.ok) throw new Error(`${route}: HTTP ${response.status}`);
    return response.json();
  }

  // Polls `check` until it answers something true, at most `limit` ms and a bounded count.
  async function until(what, limit, check, interval = 100) {
    const end = Date.now() + limit;
    let last = '';
    for (let round = 0; round <= limit / interval + 1 && Date.now() <= end; round++) {
      if (failure) throw failure;
      try {
        const answer = await check();
        if (answer) return answer;
      } catch (error) {
        last = error.message;
      }
      await sleep(interval);
    }
    if (failure) throw failure;
    throw fail(`${what}: not within ${limit} ms${last ? ` (last: ${last})` : ''}`);
  }

  // Ends the Syncthings even when the test process ends without close().
  const killAll = () => { for (const side of sides) state[side].child?.kill('SIGKILL'); };
  process.on('exit', killAll);

  async function launch(side) {
    const s = state[side];
    const log = openSync(s.log, 'a');
    // setpriv: the instance ends with this process, however this process ends.
    const child = spawn('setpriv', ['--pdeathsig', 'TERM', 'syncthing', 'serve', `--home=${s.home}`,
      '--no-browser', '--no-restart', '--no-upgrade', '--no-default-folder', '--logflags=3'], {
      stdio: ['ignore', log, log],
      // STMONITORED: one process, without the monitor that would restart it; STHASHING: no
      // second of hash benchmarks at each start.
      env: { ...process.env, STNODEFAULTFOLDER: '1', STNOUPGRADE: '1', STNORESTART: '1', STMONITORED: '1', STHASHING: 'minio' },
    });
    closeSync(log);
    s.child = child;
    s.exited = new Promise((resolve) => {
      const ended = (why) => {
        if (s.child === child) {
          s.child = null;
          if (!s.stopping && !closed) failure ??= fail(`syncthing ${side} ${why}`);
        }
        resolve();
      };
      child.once('exit', (code, signal) => ended(`ended by itself (${signal ?? `exit ${code}`})`));
      child.once('error', (error) => ended(`did not start: ${error.message}`));
    });
    s.stopping = false;
    await until(`syncthing ${side} answering`, timeout, async () => (await rest(side, '/rest/system/ping')).ping === 'pong');
  }

  const connected = (side) => until(`syncthing ${side} connected to ${other[side]}`, timeout, async () =>
    (await rest(side, '/rest/system/connections')).connections[state[other[side]].id]?.connected);

  async function halt(side) {
    const s = state[side];
    if (!s.child) return;
    s.stopping = true;
    const child = s.child;
    child.kill('SIGTERM');
    const gone = await Promise.race([s.exited.then(() => true), sleep(10000, false, { ref: false })]);
    if (!gone) {
      child.kill('SIGKILL');
      await s.exited;
    }
  }

  const sideOf = (side) => {
    const name = String(side).toLowerCase();
    if (!sides.includes(name)) throw new Error(`no side ${side}: 'a' or 'b'`);
    return name;
  };

  const handle = {
    folders: { a: state.a.folder, b: state.b.folder },

    // Stops one side's instance, as if its computer went offline.
    async stop(side) {
      await halt(sideOf(side));
    },

    // Starts one side's instance again with the same home; resolves once the two are connected.
    async start(side) {
      side = sideOf(side);
      if (failure) throw failure;
      if (state[side].child) return;
      await launch(side);
      await Promise.all(sides.map(connected));
    },

    // Resolves once both instances have the folder idle with nothing needed on either side and
    // the two folders hold the same bytes, all of it unchanged for `quiet` ms in a row.
    async settled({ timeout: limit = timeout, quiet = 1000 } = {}) {
      if (failure) throw failure;
      for (const side of sides) if (!state[side].child) throw new Error(`syncthing ${side} is stopped`);
      let since = null;
      let seen = null;
      let last = '';
      await until('the folders settling', limit, async () => {
        const reports = await Promise.all(sides.map(async (side) => {
          const peer = state[other[side]].id;
          const [status, completion, connections] = await Promise.all([
            rest(side, `/rest/db/status?folder=${encodeURIComponent(folderId)}`),
            rest(side, `/rest/db/completion?folder=${encodeURIComponent(folderId)}&device=${peer}`),
            rest(side, '/rest/system/connections'),
          ]);
          return { side, state: status.state, need: status.needTotalItems, errors: status.pullErrors,
            remote: completion.completion, remoteNeed: completion.needItems + completion.needDeletes,
            connected: connections.connections[peer]?.connected };
        }));
        const [a, b] = await Promise.all(sides.map((side) => snapshot(state[side].folder)));
        last = JSON.stringify(reports) + (a && b && a.digest !== b.digest ? ` files differ: a ${a.names.join(', ')}; b ${b.names.join(', ')}` : '');
        const calm = reports.every((r) => r.connected && r.state === 'idle' && r.need === 0 && r.remote === 100 && r.remoteNeed === 0)
          && a && b && a.digest === b.digest;
        if (!calm || a.digest !== seen) {
          since = calm ? Date.now() : null;
          seen = calm ? a.digest : null;
          return false;
        }
        return Date.now() - since >= quiet;
      }, 200).catch((error) => {
        throw error === failure ? error : new Error(`${error.message}\nlast seen: ${last}`);
      });
    },

    // The conflict copies on each side: [{ side, file }] with `file` relative to its folder.
    async conflicts() {
      const found = await Promise.all(sides.map(async (side) =>
        (await conflictsUnder(state[side].folder)).map((file) => ({ side, file }))));
      return found.flat();
    },

    // Stops both instances and removes their homes and logs.
    async close() {
      closed = true;
      await Promise.all(sides.map(halt));
      process.off('exit', killAll);
      await rm(root, { recursive: true, force: true });
    },
  };

  try {
    const generate = promisify(execFile);
    for (const side of sides) {
      const s = state[side];
      await generate('syncthing', ['generate', `--home=${s.home}`, '--no-default-folder', '--skip-port-probing'],
        { timeout: 30000, env: { ...process.env, STNODEFAULTFOLDER: '1', STNOUPGRADE: '1' } });
      s.id = /<device id="([A-Z0-9-]+)"/.exec(await readFile(path.join(s.home, 'config.xml'), 'utf8'))?.[1];
      if (!s.id) throw new Error(`syncthing generate wrote no device id in ${s.home}`);
    }
    for (const side of sides) {
      const s = state[side];
      await writeFile(path.join(s.home, 'config.xml'), configXml({ me: s, peer: state[other[side]], folderId,
        folder: s.folder, guiPort: s.guiPort, apiKey: s.apiKey, rescanIntervalS }));
      await mkdir(path.join(s.folder, '.stfolder'), { recursive: true });
      // (?d): an ignored leftover does not keep a deleted folder from going.
      await writeFile(path.join(s.folder, '.stignore'), '(?d)*.part\n');
    }
    await Promise.all(sides.map(launch));
    await Promise.all(sides.map(connected));
    await handle.settled({ timeout });
  } catch (error) {
    const message = error.message;
    closed = true;
    await Promise.all(sides.map(halt));
    process.off('exit', killAll);
    await rm(root, { recursive: true, force: true });
    throw new Error(message);
  }
  return handle;
}
