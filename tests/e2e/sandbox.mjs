// What every real-window test needs around the launcher: a private set of user folders,
// and calls into the page of the window the driver is on.
import { spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { runTool } from './outside_tools.mjs';
import { programBelow } from './processes.mjs';
import { Driver, until } from './webdriver.mjs';

// A fresh home and XDG folders, so that a test never meets another launcher's data or
// single-instance lock. The default browser of that session only writes down each address
// it is given; `browserLog()` reads them back.
export function isolatedEnv() {
  const root = mkdtempSync(path.join(tmpdir(), 'orvane-e2e-'));
  const env = { ...process.env, HOME: path.join(root, 'home'), NO_AT_BRIDGE: '1' };
  for (const [name, folder] of [
    ['XDG_RUNTIME_DIR', 'run'],
    ['XDG_CONFIG_HOME', 'config'],
    ['XDG_DATA_HOME', 'data'],
    ['XDG_CACHE_HOME', 'cache'],
  ]) {
    env[name] = path.join(root, folder);
    mkdirSync(env[name], { recursive: true });
  }
  chmodSync(env.XDG_RUNTIME_DIR, 0o700);
  mkdirSync(env.HOME, { recursive: true });
  const opened = path.join(root, 'browser-opened.log');
  const browser = path.join(root, 'browser');
  writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`, { mode: 0o755 });
  mkdirSync(path.join(env.XDG_DATA_HOME, 'applications'));
  writeFileSync(path.join(env.XDG_DATA_HOME, 'applications', 'e2e-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=e2e browser\nExec=${browser} %u\n` +
    'MimeType=x-scheme-handler/http;x-scheme-handler/https;\n');
  writeFileSync(path.join(env.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=e2e-browser.desktop\nx-scheme-handler/https=e2e-browser.desktop\n');
  // Every peer on a closed loopback port, so that a launcher that is not pointed at the fake
  // world (openOnFakeWorld replaces this file) never reaches outside this machine.
  const nowhere = 'https://127.0.0.1:9';
  const offline = Object.fromEntries([
    ...['hub', 'microsoft_login', 'xbox_user_auth', 'xsts', 'minecraft_services', 'mojang_session',
      'mojang_version_manifest', 'mojang_launcher_meta', 'mojang_assets', 'neoforge_maven'].map((name) => [name, nowhere]),
    ...['skin_textures', 'stripe_checkout', 'mod_cdn_edge', 'mod_cdn_media'].map((name) => [name, '127.0.0.1:9']),
  ]);
  env.ORVANE_SETTINGS = path.join(root, 'offline-settings.json');
  writeFileSync(env.ORVANE_SETTINGS, JSON.stringify(offline));
  return { root, env, browserLog: () => (existsSync(opened) ? readFileSync(opened, 'utf8').split('\n').filter(Boolean) : []) };
}

const repository = path.resolve(import.meta.dirname, '..', '..');

// An acceptance of the page's French documents as "legal.json" holds it, made by the page's
// own code, so that the launcher starts past the legal gate.
export function acceptedRecord() {
  return runTool(path.join(repository, 'frontend', 'node_modules', '.bin', 'vite-node'),
    ['--root', 'frontend', 'frontend/testing/printAcceptedRecord.ts'], { cwd: repository, timeout: 60_000 });
}

// An isolated sandbox whose web view speaks English (the locale's language), whatever the
// machine's own locale is.
export function englishEnv() {
  const sandbox = isolatedEnv();
  sandbox.env.LANG = 'en_GB.UTF-8';
  delete sandbox.env.LC_ALL;
  delete sandbox.env.LANGUAGE;
  return sandbox;
}

// Writes the page's own acceptance into the sandbox's data folder, so that the launcher starts
// past the legal gate; answers the data folder.
export function withDocumentsAccepted(sandbox) {
  const data = path.join(sandbox.env.XDG_CONFIG_HOME, 'VozudaDezuzud');
  mkdirSync(data, { recursive: true });
  writeFileSync(path.join(data, 'legal.json'), acceptedRecord());
  return data;
}

// Best effort: tests/e2e/run removes its whole scratch folder at the end anyway.
export function removeSandbox(root) {
  try {
    rmSync(root, { recursive: true, force: true, maxRetries: 3, retryDelay: 100 });
  } catch {
    // A web process still writing its cache; left to the scratch folder's removal.
  }
}

// Resolves `{ok, value}` or `{ok: false, error}` from a call made in the current window.
export function invokeIn(driver, name, args) {
  return driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__orvane.invoke(arguments[0], arguments[1]).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: String(error) }));`,
    [name, args],
  );
}

// Resolves once the page of the current window is at rest for a picture: its fonts loaded,
// its pictures decoded, its transitions and other animations that end have ended, and two
// frames drawn since. Bounded by the driver's script limit.
export function pageAtRest(driver) {
  return driver.executeAsync(`
    const done = arguments[arguments.length - 1];
    const frames = () => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    (async () => {
      for (;;) {
        await frames();
        const moving = document.getAnimations().filter((animation) =>
          animation.playState === 'running' && animation.effect?.getComputedTiming().endTime !== Infinity);
        const loading = [...document.images].filter((image) => !image.complete);
        if (moving.length === 0 && loading.length === 0 && document.fonts.status === 'loaded') return true;
        await Promise.all([document.fonts.ready, ...loading.map((image) => image.decode().catch(() => undefined)),
          ...moving.map((animation) => animation.finished.catch(() => undefined))]);
      }
    })().then(done);`);
}

// Ending the session closes the launcher's windows; with the last one gone the launcher
// exits and gives its single-instance socket up.
export async function closeLauncher(driver, sandbox) {
  await driver?.stop();
  if (!sandbox) return;
  const socket = path.join(sandbox.env.XDG_RUNTIME_DIR, 'orvane-valtrek', 'instance.sock');
  await until('the launcher to exit', () => !existsSync(socket), 10000);
}

// Signs the player out (the keyring is shared by every file of the run: a later file's new
// player must not be restored from an earlier one's sign-in), closes the launcher, then the
// sandbox goes.
export async function stopLauncher(driver, sandbox) {
  if (driver?.session) {
    // Only the launcher window may sign out; the session may be on a tool window.
    for (const handle of await driver.command('GET', '/window/handles').catch(() => [])) {
      await driver.command('POST', '/window', { handle }).catch(() => undefined);
      if ((await invokeIn(driver, 'logout', {}).catch(() => ({ ok: false }))).ok) break;
    }
  }
  await closeLauncher(driver, sandbox);
  if (sandbox) removeSandbox(sandbox.root);
}

// Starts the fake world (tests/e2e/fake_world.cpp, named by ORVANE_FAKE_WORLD), which writes
// the launcher's settings to `settingsFile`; resolves with the process once it serves (within
// 30 s). It ends when its standard input is closed (`world.stdin.end()`). `flags` go before
// the file (`--slow-sign-in`).
export function startFakeWorld(settingsFile, env, flags = []) {
  const program = process.env.ORVANE_FAKE_WORLD;
  if (!program) throw new Error('ORVANE_FAKE_WORLD names the fake_world of the test build');
  const world = spawn(program, [...flags, settingsFile], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const limitMs = 30_000;
  return new Promise((resolve, reject) => {
    const late = setTimeout(() => {
      world.kill('SIGKILL');
      reject(new Error(`fake_world did not serve within ${limitMs} ms`));
    }, limitMs);
    world.on('error', (error) => reject(new Error(`fake_world cannot be started: ${error.message}`)));
    world.on('exit', (code) => reject(new Error(`fake_world ended with ${code}`)));
    createInterface({ input: world.stdout }).on('line', (line) => {
      if (line !== 'ready') return;
      clearTimeout(late);
      resolve(world);
    });
  });
}

// Starts the fake world (with `worldFlags`) and, pointed at it, the test build's launcher (or
// `program`) under WebKitWebDriver with `sandbox.env` and `extraEnv`; resolves with both once
// the page can call the core.
export async function openOnFakeWorld(sandbox, extraEnv = {}, { program, worldFlags = [] } = {}) {
  const settingsFile = path.join(sandbox.root, 'settings.json');
  const world = await startFakeWorld(settingsFile, sandbox.env, worldFlags);
  try {
    const driver = await Driver.start({ ...sandbox.env, ...extraEnv, ORVANE_SETTINGS: settingsFile });
    await driver.newSession(program ?? process.env.ORVANE_LAUNCHER, ['--automation']);
    await until('the page', () => driver.execute(`return document.readyState === 'complete' && !!window.__orvane;`));
    return { world, driver };
  } catch (error) {
    world.stdin.end();
    throw error;
  }
}

// The id of the launcher that `driver` started from the program file `program` (the test
// build's when omitted), once it runs.
export async function launcherOf(driver, program = process.env.ORVANE_LAUNCHER) {
  return (await until('the launcher process', () => programBelow(driver.child.pid, program))).pid;
}

// Clicks the tray menu entry labelled `label` of the tray item `item` (a bus name) over the
// session bus of `env`, as the tray does when the player chooses it. The page reports its
// language at a moment of its own, and the menu rebuilt then has new entry ids: an id gone
// stale is refused, and the entry is looked up again.
export async function chooseTrayEntry(env, item, label) {
  const gdbus = (...args) => runTool('gdbus', ['call', '--session', ...args], { env });
  await until(`the menu entry ${label}`, () => {
    const layout = gdbus('--dest', item, '--object-path', '/MenuBar', '--method', 'com.canonical.dbusmenu.GetLayout',
      '--', '0', '-1', '[]');
    const found = new RegExp(`\\((\\d+), \\{[^}]*'label': <'${label}'>`).exec(layout);
    if (!found) return false;
    gdbus('--dest', item, '--object-path', '/MenuBar', '--method', 'com.canonical.dbusmenu.Event', found[1], 'clicked',
      '<0>', '0');
    return true;
  });
}

// Chooses the tray menu entry `label`, which opens a window, and drives that window once its
// page is up; resolves with the window's handle.
export async function openFromTray(driver, env, item, label) {
  const before = await driver.command('GET', '/window/handles');
  await chooseTrayEntry(env, item, label);
  const opened = await until(`the window of ${label}`, async () =>
    (await driver.command('GET', '/window/handles')).find((handle) => !before.includes(handle)) ?? null);
  await driver.command('POST', '/window', { handle: opened });
  await until(`the page of ${label}`, () => driver.execute(`return document.readyState === 'complete' && !!window.__orvane;`));
  return opened;
}

// Starts tests/fakes/fake_desktop_bus (named by ORVANE_FAKE_DESKTOP_BUS) on the session bus of
// `env`; resolves once it plays the tray, with the process and the lines it printed so far
// (kept up to date). It ends when its standard input is closed.
export async function startFakeTray(env) {
  const tray = spawn(process.env.ORVANE_FAKE_DESKTOP_BUS, [], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = [];
  createInterface({ input: tray.stdout }).on('line', (line) => lines.push(line));
  await until('the fake tray', () => lines.includes('{"ready":true}'));
  return { tray, lines };
}

// In the launcher window on the fake world: accepts the legal document, signs in and installs
// the game into `installDir`; throws at the first step that fails.
export async function installSignedIn(driver, installDir) {
  const digest = createHash('sha256').update('cgu').digest('hex');
  const steps = [['legal_accept', { version: 'v1', language: 'fr', documents: [{ id: 'cgu', sha256: digest, accepted_at: 1 }] }],
    ['login_begin', {}]];
  let answer;
  for (const [name, args] of steps) {
    answer = await invokeIn(driver, name, args);
    if (!answer.ok) throw new Error(`${name}: ${answer.error}`);
  }
  const finished = await invokeIn(driver, 'login_finish', { code: answer.value });
  if (!finished.ok) throw new Error(`login_finish: ${finished.error}`);
  const installed = await invokeIn(driver, 'install_or_update', { installDir, version: null });
  if (!installed.ok) throw new Error(`install_or_update: ${installed.error}`);
  return installed.value;
}

// Installs into `installDir` signed in, launches the test game and waits until it has linked up
// with the launcher's bridge.
export async function launchLinkedGame(driver, installDir) {
  await installSignedIn(driver, installDir);
  const launched = await invokeIn(driver, 'launch_game', { ramMb: 4096 });
  if (!launched.ok) throw new Error(`launch_game: ${launched.error}`);
  await until('the game to link up', async () => (await invokeIn(driver, 'bridge_state', { topic: 'chat' })).value ?? null, 60_000);
}
