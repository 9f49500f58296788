// The processes a test or benchmark started, and only those: a process and everything below
// it, found by following parent ids down from a process id the caller owns. Another
// launcher on the same machine, even one running the same program file, is never looked at.
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';

// Every process's parent id, read from /proc/<pid>/stat (the fields after the name, which
// may itself hold spaces and parentheses); those that end while being read are left out.
function parentIds() {
  const parents = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // Ended meanwhile.
    }
  }
  return parents;
}

// `pid` and every process below it, as {pid, ppid, name, exe, args, ticks, startTicks}
// (ticks: user and system CPU time, startTicks: start after boot, both in clock ticks; exe
// is null where it cannot be read). Processes that end while being read are left out.
export function processTree(pid) {
  const parents = parentIds();
  const tree = [];
  const pending = [pid];
  while (pending.length > 0) {
    const current = pending.pop();
    try {
      const stat = readFileSync(`/proc/${current}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      let exe = null;
      try {
        exe = readlinkSync(`/proc/${current}/exe`);
      } catch {
        // A process of another user, or a zombie.
      }
      tree.push({
        pid: current,
        ppid: Number(fields[1]),
        name: stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')),
        exe,
        args: readFileSync(`/proc/${current}/cmdline`, 'utf8').split('\0').filter(Boolean),
        ticks: Number(fields[11]) + Number(fields[12]),
        startTicks: Number(fields[19]),
      });
    } catch {
      continue; // ended meanwhile: nothing below it is ours to follow either
    }
    for (const [child, parent] of parents) if (parent === current) pending.push(child);
  }
  return tree;
}

// The process below `pid` (the process itself included) that runs the program file
// `program`, or null.
export function programBelow(pid, program) {
  return processTree(pid).find((process) => process.exe === program) ?? null;
}

// Whether the process `pid` itself holds a listening TCP socket on 127.0.0.1:`port`: the
// socket inodes of its descriptors against the listening sockets of its network namespace.
export function listensOn(pid, port) {
  const sockets = new Set();
  for (const fd of readdirSync(`/proc/${pid}/fd`)) {
    try {
      const target = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
      if (target) sockets.add(target[1]);
    } catch {
      // Closed meanwhile.
    }
  }
  const local = `0100007F:${port.toString(16).toUpperCase().padStart(4, '0')}`;
  return readFileSync(`/proc/${pid}/net/tcp`, 'utf8').split('\n').slice(1).some((line) => {
    const fields = line.trim().split(/\s+/);
    return fields[1] === local && fields[3] === '0A' && sockets.has(fields[9]);
  });
}

// How the child process `child` (of node:child_process) ended, {code, signal}, once it has;
// rejects when it has not within `timeoutMs`, naming it as `what`.
export function exitOf(child, what, timeoutMs = 15_000) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve({ code: child.exitCode, signal: child.signalCode });
  return new Promise((resolve, reject) => {
    const late = setTimeout(() => reject(new Error(`${what} did not end within ${timeoutMs} ms`)), timeoutMs);
    child.once('exit', (code, signal) => {
      clearTimeout(late);
      resolve({ code, signal });
    });
  });
}
