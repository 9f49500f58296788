// The launcher window's pages, driven through the automation session on the real test build
// under the virtual display that bench/page-switch provides: from a press of a rail button to
// the frame that shows its page, for the shop, the settings, the optimize and the home page,
// first and second showing (target 100 ms each). It also prints what the automation session
// sees of the boot (first paint, end of the boot screen, idle CPU, script size); the start
// figures read from the screen's pixels, without an automation session, are bench/page-startup's.
// Each start uses a fresh data folder holding only the acceptance of the legal documents, the
// answer to the statistics question and the record of an installation, against the fake world
// (ORVANE_FAKE_WORLD), so the boot ends on the home page; the figures are the median of the
// runs.
//
//   node bench/page_switch.mjs <launcher> <runs> <idle seconds> <page dist folder> <legal.json>
import { mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startFakeWorld } from '../tests/e2e/sandbox.mjs';
import { programBelow, processTree } from '../tests/e2e/processes.mjs';
import { Driver, until } from '../tests/e2e/webdriver.mjs';
import { writeHomeDataFolder } from './home_data_folder.mjs';

const [launcher, runsText = '5', idleText = '30', dist, legalRecord] = process.argv.slice(2);
if (!launcher || !dist || !legalRecord) throw new Error('usage: page_switch.mjs <launcher> <runs> <idle seconds> <dist> <legal.json>');
const runs = Number(runsText);
const idleSeconds = Number(idleText);
// The idle measure starts once the start-up work (script compilation, fingerprints, fonts)
// has settled.
const settleSeconds = Math.min(10, idleSeconds / 3);
const ticksPerSecond = 100; // USER_HZ on Linux

function freshEnv() {
  const root = mkdtempSync(path.join(tmpdir(), 'orvane-bench-'));
  const env = { ...process.env, HOME: path.join(root, 'home'), NO_AT_BRIDGE: '1' };
  for (const [name, folder] of [['XDG_RUNTIME_DIR', 'run'], ['XDG_CONFIG_HOME', 'config'], ['XDG_DATA_HOME', 'data'], ['XDG_CACHE_HOME', 'cache']]) {
    env[name] = path.join(root, folder);
    mkdirSync(env[name], { recursive: true, mode: 0o700 });
  }
  mkdirSync(env.HOME, { recursive: true });
  writeHomeDataFolder(path.join(env.XDG_CONFIG_HOME, 'VozudaDezuzud'), legalRecord, root);
  env.ORVANE_SETTINGS = settingsFile;
  return { root, env };
}

const bootTime = Number(/^btime (\d+)$/m.exec(readFileSync('/proc/stat', 'utf8'))[1]);

// When the launcher that `driver` started began, in ms since 1970 (to 10 ms).
async function launcherStart(driver) {
  const started = await until('the launcher process', () => programBelow(driver.child.pid, launcher));
  return (bootTime + started.startTicks / ticksPerSecond) * 1000;
}

// The CPU ticks of `pid` and every process below it (the launcher and its WebKit processes).
const treeTicks = (pid) => processTree(pid).reduce((sum, { ticks }) => sum + ticks, 0);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const railLabels = { home: 'Home', optimize: 'Optimize', shop: 'Shop', settings: 'Settings' };

// From the press of the page's rail button (a real click) to the frame after the page has
// entered the document: the next animation frame once the page's mark is set.
async function pageSwitch(driver, name) {
  const button = await driver.execute(`
    window.__switch = null;
    const rail = document.querySelector('nav.rail');
    rail.addEventListener('click', () => {
      const pressed = performance.now();
      const marked = performance.getEntriesByName(arguments[1]).length;
      const frame = () => requestAnimationFrame(() => {
        if (performance.getEntriesByName(arguments[1]).length === marked) return frame();
        setTimeout(() => { window.__switch = performance.now() - pressed; }, 0);
      });
      frame();
    }, { capture: true, once: true });
    return rail.querySelector(\`button[aria-label="\${arguments[0]}"]\`);`, [railLabels[name], `page:${name}`]);
  await driver.click(button);
  return until(`the ${name} page`, () => driver.execute('return window.__switch;'));
}

async function oneRun() {
  const { root, env } = freshEnv();
  const driver = await Driver.start(env);
  try {
    await driver.newSession(launcher, ['--automation']);
    const started = await launcherStart(driver);
    // The page marks each screen it shows; the first paint is the boot screen's.
    const marks = await until('the end of the boot screen', () =>
      driver.execute(`
        const marks = performance.getEntriesByType('mark');
        const boot = marks.find((mark) => mark.name === 'screen:boot');
        const next = marks.find((mark) => mark.name.startsWith('screen:') && mark.name !== 'screen:boot');
        const paint = performance.getEntriesByType('paint')[0];
        return boot && next ? { origin: performance.timeOrigin, boot: performance.timeOrigin + boot.startTime, paint: paint ? performance.timeOrigin + paint.startTime : null,
          next: performance.timeOrigin + next.startTime, screen: next.name.slice(7) } : null;`),
    );
    await new Promise((resolve) => setTimeout(resolve, settleSeconds * 1000));
    const before = treeTicks(driver.child.pid);
    const idleStart = Date.now();
    await new Promise((resolve) => setTimeout(resolve, idleSeconds * 1000));
    const cpu = ((treeTicks(driver.child.pid) - before) / ticksPerSecond / ((Date.now() - idleStart) / 1000)) * 100;
    const pages = {};
    // Each page twice: its first showing pays one-time costs (components, styles, commands).
    for (const name of ['shop', 'settings', 'home', 'optimize', 'shop', 'settings', 'home', 'optimize']) {
      (pages[name] ??= []).push(await pageSwitch(driver, name));
      // The optimize page's first showing asks the core for its preview: the next switch waits
      // for the answer rather than measuring its arrival.
      if (name === 'optimize') await until('the optimisation preview', () => driver.execute(`return !!document.querySelector('.opt-ok, .opt-list, .notice.error');`));
    }
    // The first paint entry is the boot screen's; without one, its entry in the document.
    return { navigation: marks.origin - started, firstPaint: (marks.paint ?? marks.boot) - started, booted: marks.next - started, screen: marks.screen, cpu, pages };
  } finally {
    await driver.stop();
    rmSync(root, { recursive: true, force: true, maxRetries: 3, retryDelay: 100 });
  }
}

const worldFolder = mkdtempSync(path.join(tmpdir(), 'orvane-bench-world-'));
const settingsFile = path.join(worldFolder, 'settings.json');
const world = await startFakeWorld(settingsFile, process.env);
const results = [];
try {
  for (let i = 0; i < runs; i++) results.push(await oneRun());
} finally {
  world.stdin.end();
}

const script = readdirSync(path.join(dist, 'assets')).find((name) => /^main-.*\.js$/.test(name));
const scriptBytes = script ? statSync(path.join(dist, 'assets', script)).size : NaN;

console.log(`launcher window, ${runs} start(s), idle measured over ${idleSeconds} s each (median):`);
console.log(`  start → the page's navigation start       ${Math.round(median(results.map((r) => r.navigation)))} ms   (web process and automation start)`);
console.log(`  start → first paint of the boot screen   ${Math.round(median(results.map((r) => r.firstPaint)))} ms   (target 400 ms)`);
console.log(`  start → end of the boot screen (to the ${results[0].screen} screen)   ${Math.round(median(results.map((r) => r.booted)))} ms   (target 1000 ms to the home page)`);
console.log(`  idle CPU, launcher and web processes     ${median(results.map((r) => r.cpu)).toFixed(2)} % of one core   (target < 3 %)`);
for (const name of Object.keys(railLabels).reverse()) {
  const [first, again] = [0, 1].map((visit) => Math.round(median(results.map((r) => r.pages[name][visit]))));
  console.log(`  rail button → ${name} page shown${' '.repeat(13 - name.length)}${first} ms first, ${again} ms again   (target 100 ms)`);
}
console.log(`  page script                              ${(scriptBytes / 1024).toFixed(1)} KB before compression   (target < 250 KB)`);
