// Start-up and idle cost of the launcher window, measured from the screen's pixels (the
// virtual display's framebuffer that bench/page-startup provides), with no automation
// session in the launcher:
//   - the first pixels of the window, and whether they are dark (the page's background);
//   - from the launcher's start to the boot screen painted (target 400 ms), and to its mark
//     and name drawn (the name waits for its font, the mark for its file);
//   - from the launcher's start to the home page (target 1 s, the fake world answering at
//     once), with warm caches and with empty ones (a player's very first start, target 2 s);
//   - CPU of the launcher and its web processes on the home page over `idle` seconds once
//     start-up has settled, cross-fades included (target under 3 % of one core), then with
//     the window minimized, and how often the screen changed meanwhile;
//   - the page script's size before compression (target under 250 KB);
//   - the launcher's own trace of its start (ORVANE_START_TRACE), each stage's median.
// Each start has a fresh data folder holding only the acceptance of the legal documents, the
// answer to the statistics question and the record of a complete installation, against the
// fake world (ORVANE_FAKE_WORLD), so the boot ends on the home page with Play. Warm starts
// share one set of cache and web-data folders, filled by a first start that is not counted;
// cold starts each have empty ones.
//
//   node bench/page_startup.mjs <launcher> <runs> <idle seconds> <page dist folder> <legal.json> <framebuffer file>
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { startFakeWorld } from '../tests/e2e/sandbox.mjs';
import { Framebuffer, changeOf, keep, signatureOf } from '../tests/e2e/framebuffer.mjs';
import { launcherWindow, xdotool } from '../tests/e2e/outside_tools.mjs';
import { exitOf, processTree } from '../tests/e2e/processes.mjs';
import { readScreen } from './page_frames.mjs';
import { writeHomeDataFolder } from './home_data_folder.mjs';

const [launcher, runsText = '5', idleText = '60', dist, legalRecord, framebufferFile] = process.argv.slice(2);
if (!launcher || !dist || !legalRecord || !framebufferFile) {
  throw new Error('usage: page_startup.mjs <launcher> <runs> <idle seconds> <dist> <legal.json> <framebuffer file>');
}
const runs = Number(runsText);
const idleSeconds = Number(idleText);
const minimizedSeconds = Math.max(3, idleSeconds / 4);
// The idle measure starts once the start-up work (script compilation, fingerprints, fonts,
// the first background picture) has settled.
const settleSeconds = Math.min(10, Math.max(2, idleSeconds / 3));
const homeTimeoutMs = 30_000;
const ticksPerSecond = 100; // USER_HZ on Linux
const now = () => performance.timeOrigin + performance.now();
const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const framebuffer = new Framebuffer(framebufferFile);
// Best effort: a web process may still write its caches after the launcher ended; the
// scratch folder of bench/page-startup goes at the end anyway.
const remove = (folder) => {
  try {
    rmSync(folder, { recursive: true, force: true, maxRetries: 3, retryDelay: 100 });
  } catch {
    // Left to the scratch folder's removal.
  }
};

function userFolders(root) {
  const env = { ...process.env, HOME: path.join(root, 'home'), NO_AT_BRIDGE: '1' };
  for (const [name, folder] of [['XDG_CACHE_HOME', 'cache'], ['XDG_DATA_HOME', 'data']]) env[name] = path.join(root, folder);
  for (const folder of [env.HOME, env.XDG_CACHE_HOME, env.XDG_DATA_HOME]) mkdirSync(folder, { recursive: true, mode: 0o700 });
  return env;
}

// A fresh data folder and runtime folder below `root`, the caches of `shared`.
function startEnv(root, shared) {
  const env = { ...shared, ORVANE_SETTINGS: settingsFile, ORVANE_START_TRACE: '1' };
  for (const [name, folder] of [['XDG_RUNTIME_DIR', 'run'], ['XDG_CONFIG_HOME', 'config']]) {
    env[name] = path.join(root, folder);
    mkdirSync(env[name], { recursive: true, mode: 0o700 });
  }
  writeHomeDataFolder(path.join(env.XDG_CONFIG_HOME, 'VozudaDezuzud'), legalRecord, root);
  return env;
}

// CPU ticks of `pid` (the launcher) and every process below it (its WebKit processes), by
// program name.
function treeTicks(pid) {
  const byName = new Map();
  for (const { name, ticks } of processTree(pid)) byName.set(name, (byName.get(name) ?? 0) + ticks);
  return byName;
}

// CPU of the tree below `pid` over `seconds`, in % of one core, in all and by program, with
// the number of changes of the screen seen at 10 looks a second.
async function cpuOver(pid, seconds) {
  const before = treeTicks(pid);
  const started = now();
  let changes = 0;
  let last = null;
  while (now() - started < seconds * 1000) {
    const signature = signatureOf(framebuffer.grab());
    if (last !== null && signature !== last) changes += 1;
    last = signature;
    await pause(100);
  }
  const elapsed = (now() - started) / 1000;
  const percent = (ticks) => (ticks / ticksPerSecond / elapsed) * 100;
  const byName = {};
  for (const [name, ticks] of treeTicks(pid)) byName[name] = percent(ticks - (before.get(name) ?? 0));
  return { cpu: Object.values(byName).reduce((sum, value) => sum + value, 0), byName, changes };
}

// The screen once the last start's windows have gone from it: the X server may still show a
// window for a moment after its program ended, and a reference that holds it would hide the
// next window where it covers the same place.
async function emptyScreen() {
  const frame = framebuffer.grab();
  const white = { ...frame, pixels: Buffer.alloc(frame.pixels.length, 0xff) };
  const deadline = now() + 10_000;
  while (changeOf(framebuffer.grab(), white).pixels >= 20_000 && now() < deadline) await pause(20);
  return keep(framebuffer.grab());
}

// One start: the times of its screens from the framebuffer (ms since the launcher was
// spawned), the stages of its trace, and with `idle` its idle figures.
async function oneStart(shared, { idle }) {
  const root = mkdtempSync(path.join(tmpdir(), 'orvane-bench-start-'));
  const env = startEnv(root, shared);
  const reference = await emptyScreen();
  const trace = [];
  const started = now();
  const child = spawn(launcher, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  createInterface({ input: child.stderr }).on('line', (line) => {
    const match = /^start-trace (\d+\.\d+) (.*)$/.exec(line);
    if (match) trace.push({ stage: match[2], at: Number(match[1]) - started });
  });
  const result = { trace };
  try {
    while (result.home === undefined) {
      const at = now() - started;
      if (at > homeTimeoutMs) {
        console.error(`page-startup: no home page within ${homeTimeoutMs} ms; this start is left out`);
        return result;
      }
      const screen = readScreen(framebuffer.grab(), reference);
      if (screen.window && result.firstPixels === undefined) {
        result.firstPixels = at;
        result.firstDark = screen.darkShare;
      }
      if (screen.boot && result.boot === undefined) result.boot = at;
      if (screen.bootComplete && result.bootComplete === undefined) result.bootComplete = at;
      if (screen.home) result.home = at;
      await pause(2);
    }
    if (idle) {
      await pause(settleSeconds * 1000);
      Object.assign(result, { idle: await cpuOver(child.pid, idleSeconds) });
      xdotool('windowminimize', '--sync', await launcherWindow('Orvane Valtrek'));
      await pause(1000);
      Object.assign(result, { minimized: await cpuOver(child.pid, minimizedSeconds) });
    }
    return result;
  } finally {
    child.kill('SIGTERM');
    await exitOf(child, 'the launcher').catch((error) => {
      console.error(`page-startup: ${error.message}; killed`);
      child.kill('SIGKILL');
      return exitOf(child, 'the killed launcher');
    });
    remove(root);
  }
}

const median = (values) => {
  const kept = values.filter((value) => value !== undefined).sort((a, b) => a - b);
  return kept.length ? kept[Math.floor(kept.length / 2)] : undefined;
};
const ms = (value) => (value === undefined ? '—' : `${Math.round(value)} ms`);
// The median time of an event over the starts that showed it, with how many did when some
// did not (a screen can come and go between two looks at the screen).
function timeOf(results, key) {
  const seen = results.filter((result) => result[key] !== undefined).length;
  return `${ms(median(results.map((result) => result[key])))}${seen < results.length ? ` (seen in ${seen} of ${results.length})` : ''}`;
}

const worldFolder = mkdtempSync(path.join(tmpdir(), 'orvane-bench-world-'));
const settingsFile = path.join(worldFolder, 'settings.json');
const world = await startFakeWorld(settingsFile, process.env);
const warm = [];
const cold = [];
try {
  const sharedRoot = mkdtempSync(path.join(tmpdir(), 'orvane-bench-warm-'));
  const shared = userFolders(sharedRoot);
  await oneStart(shared, { idle: false }); // fills the caches
  for (let i = 0; i < runs; i++) warm.push(await oneStart(shared, { idle: true }));
  for (let i = 0; i < runs; i++) {
    const coldRoot = mkdtempSync(path.join(tmpdir(), 'orvane-bench-cold-'));
    cold.push(await oneStart(userFolders(coldRoot), { idle: false }));
    remove(coldRoot);
  }
  remove(sharedRoot);
} finally {
  world.stdin.end();
  framebuffer.close();
}

const script = readdirSync(path.join(dist, 'assets')).find((name) => /^main-.*\.js$/.test(name));
const scriptBytes = script ? statSync(path.join(dist, 'assets', script)).size : NaN;
const pick = (results, key) => median(results.map((result) => result[key]));

const reached = (results) => results.filter((result) => result.home !== undefined).length;
console.log(`launcher window, from the screen's pixels, median of ${runs} warm and ${runs} cold start(s) (${reached(warm)} and ${reached(cold)} reached the home page):`);
console.log(`  first pixels of the window               ${timeOf(warm, 'firstPixels')}   ${Math.round(pick(warm, 'firstDark') * 100)} % dark (target: dark at once)`);
console.log(`  start → boot screen painted               ${timeOf(warm, 'boot')}   (target 400 ms)`);
console.log(`  start → boot screen with mark and name    ${timeOf(warm, 'bootComplete')}`);
console.log(`  start → home page                         ${timeOf(warm, 'home')}   (target 1000 ms)`);
console.log(`  empty caches: first pixels ${timeOf(cold, 'firstPixels')} (${Math.round(pick(cold, 'firstDark') * 100)} % dark), boot screen ${timeOf(cold, 'boot')}, home page ${timeOf(cold, 'home')}   (target 2000 ms)`);
const idled = warm.filter((result) => result.idle);
for (const [what, key, looks, target] of [
  [`idle on the home page over ${idleSeconds} s`, 'idle', idleSeconds * 10, '   (target < 3 %)'],
  [`the same, minimized, over ${minimizedSeconds} s`, 'minimized', minimizedSeconds * 10, ''],
]) {
  if (idled.length === 0) break;
  const names = [...new Set(idled.flatMap((result) => Object.keys(result[key].byName)))];
  const byName = names
    .map((name) => [name, median(idled.map((result) => result[key].byName[name] ?? 0))])
    .filter(([, cpu]) => cpu >= 0.01)
    .map(([name, cpu]) => `${name} ${cpu.toFixed(2)}`)
    .join(', ');
  console.log(`  ${what.padEnd(40)} ${median(idled.map((result) => result[key].cpu)).toFixed(2)} % of one core (${byName || 'none'}), the screen changed at ${median(idled.map((result) => result[key].changes))} of ${looks} looks${target}`);
}
console.log(`  page script                               ${(scriptBytes / 1024).toFixed(1)} KB before compression   (target < 250 KB)`);

// Every stage of the trace, by its median time over the warm starts; the screen's own
// events among them.
function traceTable(results) {
  const stages = new Map();
  for (const result of results) {
    const seen = new Set();
    for (const { stage, at } of result.trace) {
      if (seen.has(stage)) continue;
      seen.add(stage);
      stages.set(stage, [...(stages.get(stage) ?? []), at]);
    }
    for (const [stage, key] of [['screen: first pixels', 'firstPixels'], ['screen: boot screen', 'boot'], ['screen: boot screen with mark and name', 'bootComplete'], ['screen: home page', 'home']]) {
      if (result[key] !== undefined) stages.set(stage, [...(stages.get(stage) ?? []), result[key]]);
    }
  }
  return [...stages].map(([stage, times]) => ({ stage, at: median(times) })).sort((a, b) => a.at - b.at);
}
for (const [name, results] of [['warm', warm], ['cold', cold]]) {
  console.log(`trace of a ${name} start (median ms since the launcher was spawned):`);
  for (const { stage, at } of traceTable(results)) console.log(`  ${String(Math.round(at)).padStart(6)}  ${stage}`);
}
