// The desktop tools the real-window tests and benchmarks run (xdotool, xprop, gdbus, ...),
// each bounded by a limit of its own, and the launcher's windows found by the class the
// launcher gives them (its program name) and their title: never by process id, which a
// window carries only when the toolkit chose to set it.
import { execFileSync } from 'node:child_process';
import { until } from './webdriver.mjs';

// Runs `program` with `args` and answers its standard output; throws with the command and
// what it said when it fails, or when it has not ended within `timeout` ms (killed then).
export function runTool(program, args, { timeout = 10_000, ...options } = {}) {
  try {
    return execFileSync(program, args.map(String), { encoding: 'utf8', timeout, killSignal: 'SIGKILL', ...options });
  } catch (error) {
    const command = [program, ...args].join(' ');
    if (error.code === 'ETIMEDOUT' || error.signal === 'SIGKILL') throw new Error(`${command}: no end within ${timeout} ms`);
    throw new Error(`${command}: ${error.status === undefined ? error.message : `exit ${error.status}`} ${error.stderr ?? ''}`.trim());
  }
}

export const xdotool = (...args) => runTool('xdotool', args).trim();

export const xprop = (id, ...names) => runTool('xprop', ['-id', id, ...names]);

// The ids of the visible windows of the launcher on this display whose title is `title`
// exactly (all of them when omitted), oldest first. (xdotool matches one pattern, here the
// class; the title is read from each window.)
export function launcherWindows(title) {
  let found;
  try {
    found = runTool('xdotool', ['search', '--onlyvisible', '--classname', '^orvane-launcher$']).split('\n').filter(Boolean);
  } catch {
    return []; // xdotool ends with 1 when no window matches
  }
  if (title === undefined) return found;
  return found.filter((id) => {
    try {
      return runTool('xdotool', ['getwindowname', id]).replace(/\n$/, '') === title;
    } catch {
      return false; // gone meanwhile
    }
  });
}

// The launcher's visible window titled `title`, once it shows (within `timeoutMs`).
export function launcherWindow(title, timeoutMs = 20_000) {
  return until(`the window "${title}" on screen`, () => launcherWindows(title).at(-1) ?? null, timeoutMs);
}

// Where the window manager shows the window `id` now.
export function positionOf(id) {
  const geometry = xdotool('getwindowgeometry', '--shell', id);
  return { x: Number(/X=(-?\d+)/.exec(geometry)[1]), y: Number(/Y=(-?\d+)/.exec(geometry)[1]) };
}
