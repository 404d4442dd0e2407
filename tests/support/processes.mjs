// The processes running now, read from /proc, and those a process started however far down.
import { readFileSync, readdirSync } from 'node:fs';

// Each running process: its pid, its parent's pid and its command line's parts.
export function processes() {
  return readdirSync('/proc').filter((name) => /^\d+$/.test(name)).flatMap((name) => {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      return [{
        pid: Number(name),
        parent: Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]),
        command: readFileSync(`/proc/${name}/cmdline`, 'utf8').split('\0'),
      }];
    } catch {
      return []; // ended meanwhile
    }
  });
}

// The pids of `roots` and of every process of `list` they started, however far down.
export function family(roots, list = processes()) {
  const pids = new Set(roots);
  for (let grew = true; grew;) {
    grew = false;
    for (const { pid, parent } of list) if (pids.has(parent) && !pids.has(pid)) grew = pids.add(pid);
  }
  return pids;
}

// The web processes a reader started from `binary` (WebKit runs them under bwrap, a few levels down).
export function webProcesses(binary, list = processes()) {
  const ours = family(list.filter((p) => p.command[0] === binary).map((p) => p.pid), list);
  return list.filter((p) => ours.has(p.pid) && p.command[0].endsWith('/WebKitWebProcess')).map((p) => p.pid);
}

// Whether a process of `binary` runs.
export const runs = (binary) => processes().some(({ command }) => command[0] === binary);
