// The tray menu and the saved place of a tool window, in the real window under openbox. A
// private session bus carries the launcher's tray icon to tests/fakes/fake_desktop_bus,
// which plays the desktop's tray: the test reads the exported menu and clicks its entries
// over D-Bus, as a tray would.
//
//   node --test tests/e2e/tray.e2e.mjs   with ORVANE_LAUNCHER and ORVANE_FAKE_DESKTOP_BUS
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { after, before, describe, it } from 'node:test';
import { launcherWindow, positionOf, xdotool } from './outside_tools.mjs';
import { exitOf } from './processes.mjs';
import { chooseTrayEntry, isolatedEnv, removeSandbox } from './sandbox.mjs';
import { until } from './webdriver.mjs';

const launcher = process.env.ORVANE_LAUNCHER;
const fakeDesktop = process.env.ORVANE_FAKE_DESKTOP_BUS;
assert.ok(launcher, 'ORVANE_LAUNCHER names the launcher of the test build');
assert.ok(fakeDesktop, 'ORVANE_FAKE_DESKTOP_BUS names the fake tray watcher of the test build');

// A child whose output lines are kept, for `lineMatching` to wait on; its error lines are
// kept too, and passed on.
function startChild(program, args, env) {
  const child = spawn(program, args, { env, stdio: ['pipe', 'pipe', 'pipe'] });
  child.lines = [];
  child.errors = [];
  createInterface({ input: child.stdout }).on('line', (line) => child.lines.push(line));
  createInterface({ input: child.stderr }).on('line', (line) => {
    child.errors.push(line);
    process.stderr.write(`${line}\n`);
  });
  child.exited = () => exitOf(child, program);
  return child;
}

function lineMatching(child, test, what) {
  return until(what, () => child.lines.find(test), 20000);
}

describe('tray menu and tool window places', () => {
  let sandbox;
  let bus;
  let desktop;
  let running;

  before(async () => {
    sandbox = isolatedEnv();
    bus = startChild('dbus-daemon', ['--session', '--nofork', '--print-address=1'], sandbox.env);
    sandbox.env.DBUS_SESSION_BUS_ADDRESS = await lineMatching(bus, (line) => line.includes('='), 'the session bus');
    await startDesktop();
  });

  async function startDesktop() {
    desktop = startChild(fakeDesktop, [], sandbox.env);
    await lineMatching(desktop, (line) => line === '{"ready":true}', 'the fake tray watcher');
  }

  // The panel goes: its names leave the bus with it.
  async function stopDesktop() {
    desktop.stdin.end();
    await desktop.exited();
  }

  // The item registered with the running fake tray, once it has.
  const registeredItem = () => lineMatching(desktop, (line) => line.includes('"registered"'), 'the tray icon to register')
    .then((line) => JSON.parse(line).registered);

  after(async () => {
    if (running && running.exitCode === null) running.kill('SIGTERM');
    desktop?.stdin.end();
    bus?.kill('SIGTERM');
    if (sandbox) removeSandbox(sandbox.root);
  });

  // Starts the launcher and waits until its tray icon registered; answers its bus name.
  async function startLauncher() {
    const registrations = desktop.lines.filter((line) => line.includes('"registered"')).length;
    running = startChild(launcher, [], sandbox.env);
    const line = await until('the tray icon to register', () =>
      desktop.lines.filter((l) => l.includes('"registered"'))[registrations]);
    return JSON.parse(line).registered;
  }

  const choose = (item, label) => chooseTrayEntry(sandbox.env, item, label);

  const chatWindow = () => launcherWindow('Orvane Chat');

  const windowsJson = () => path.join(sandbox.env.XDG_CONFIG_HOME, 'VozudaDezuzud', 'windows.json');
  const savedChat = () => {
    try {
      return JSON.parse(readFileSync(windowsJson(), 'utf8')).chat;
    } catch {
      return undefined;
    }
  };

  it('opens chat from the tray, keeps its place across a quit from the tray', async () => {
    let item = await startLauncher();
    await choose(item, 'Orvane Chat');
    const first = await chatWindow();
    xdotool('windowmove', '--sync', first, 333, 222);
    const moved = positionOf(first);
    // Saved by the window-state saver within a second of the move.
    await until('the move to be saved', () => {
      const chat = savedChat();
      return chat && chat.x === moved.x && chat.y === moved.y;
    }, 5000);

    await choose(item, 'Quit');
    assert.deepEqual(await running.exited(), { code: 0, signal: null });
    assert.equal(savedChat().open, true, 'a tool window open at the quit stays recorded open');

    item = await startLauncher();
    await choose(item, 'Orvane Chat');
    assert.deepEqual(positionOf(await chatWindow()), moved);
    await choose(item, 'Quit');
    assert.deepEqual(await running.exited(), { code: 0, signal: null });
  });

  it('gives its icon to a tray started after it, and again to the tray restarted', async () => {
    await stopDesktop();
    running = startChild(launcher, [], sandbox.env);
    // Started in a moment without any tray, it says so; its icon waits for one to come.
    await until('the launcher to find no tray', () =>
      running.errors.find((line) => line.startsWith('icône de notification indisponible : ')));
    for (let start = 0; start < 2; start++) {
      if (start > 0) await stopDesktop();
      await startDesktop();
      const item = await registeredItem();
      await choose(item, 'Open the launcher');
    }
    await choose(await registeredItem(), 'Quit');
    assert.deepEqual(await running.exited(), { code: 0, signal: null });
  });
});
