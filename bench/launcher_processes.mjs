// The processes of the launcher a benchmark started, and what they use.
import { readdirSync, readFileSync } from 'node:fs';

export const ticksPerSecond = 100; // USER_HZ on Linux

// This run's launcher (below this script: other launchers may run on the machine), first, and
// every process below it but the game.
export function launcherProcesses() {
  const parents = new Map();
  const names = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')));
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch {
      // Ended while listed.
    }
  }
  const below = (pid, ancestor) => {
    for (let p = pid; p > 1; p = parents.get(p)) if (p === ancestor) return true;
    return false;
  };
  const launcher = [...names].find(([pid, name]) => name === 'orvane-launcher' && below(pid, process.pid))?.[0];
  if (launcher === undefined) throw new Error('launcher process not found');
  return [launcher, ...[...names.keys()].filter((pid) => pid !== launcher && below(pid, launcher) && names.get(pid) !== 'java')];
}

// Resident memory of one process in MiB, or null once it has ended.
export function rssMb(pid) {
  try {
    return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))?.[1] ?? 0) / 1024;
  } catch {
    return null;
  }
}

export function usage(pids) {
  let ticks = 0;
  let rssKb = 0;
  const byProcess = {};
  const ticksByProcess = {};
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.split(') ')[1].split(' ');
      const own = Number(fields[11]) + Number(fields[12]);
      ticks += own;
      const kb = (rssMb(pid) ?? 0) * 1024;
      rssKb += kb;
      const name = `${stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'))}:${pid}`;
      ticksByProcess[name] = own;
      if (kb > 50 * 1024) byProcess[name] = Math.round(kb / 1024);
    } catch {
      // Ended meanwhile.
    }
  }
  return { ticks, rssMb: rssKb / 1024, byProcess, ticksByProcess };
}
