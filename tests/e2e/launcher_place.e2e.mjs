// The launcher window hidden and shown again around a game, in the real window under openbox:
// moved by the player, it comes back where it was after Play, after the tray's "Open the
// launcher" during the game, after a close to the tray and at the game's end, and only the
// player's move is saved. While the game runs, the Play button says so and cannot start a
// second one. The test game (fake_java) runs until the test lets it end.
//
//   node --test tests/e2e/launcher_place.e2e.mjs   with ORVANE_LAUNCHER, ORVANE_FAKE_WORLD and
//   ORVANE_FAKE_DESKTOP_BUS set
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launcherWindow, launcherWindows, positionOf, xdotool } from './outside_tools.mjs';
import { chooseTrayEntry, englishEnv, installSignedIn, invokeIn, openOnFakeWorld, startFakeTray, stopLauncher, withDocumentsAccepted } from './sandbox.mjs';
import { until } from './webdriver.mjs';

assert.ok(process.env.ORVANE_LAUNCHER, 'ORVANE_LAUNCHER names the launcher of the test build');
assert.ok(process.env.ORVANE_FAKE_DESKTOP_BUS, 'ORVANE_FAKE_DESKTOP_BUS names the fake tray watcher of the test build');

const title = 'Orvane Valtrek';
// The launcher window on the screen (the tool windows share its class); null while it is hidden.
const shownWindow = () => launcherWindows(title).at(-1) ?? null;

describe('the launcher window hidden and shown around a game', () => {
  let driver;
  let sandbox;
  let world;
  let tray;
  let trayLines;
  let hold;
  let dump;

  before(async () => {
    sandbox = englishEnv();
    ({ tray, lines: trayLines } = await startFakeTray(sandbox.env));
    hold = path.join(sandbox.root, 'game-may-end');
    dump = path.join(sandbox.root, 'game.json');
    ({ world, driver } = await openOnFakeWorld(sandbox, { FAKE_JAVA_DUMP: dump, FAKE_JAVA_HOLD: hold }));
  });

  // The title bar's close button's own call; a click through the driver would wait for a frame
  // that the hidden window never draws.
  const closeWindow = async () => assert.equal((await invokeIn(driver, 'plugin:window|close', {})).ok, true);

  // Closing the window ends the launcher again (the test keeps it in the tray meanwhile).
  async function closeToTray(on) {
    const settings = await invokeIn(driver, 'desktop_settings', {});
    assert.equal((await invokeIn(driver, 'set_desktop_settings', { settings: { ...settings.value, close_to_tray: on } })).ok, true);
  }

  after(async () => {
    if (hold) writeFileSync(hold, '');
    try {
      if (driver?.session) await closeToTray(false).catch(() => undefined);
      await stopLauncher(driver, sandbox);
    } finally {
      world?.stdin.end();
      tray?.stdin.end();
    }
  });

  const savedMain = () => {
    try {
      return JSON.parse(readFileSync(path.join(sandbox.env.XDG_CONFIG_HOME, 'VozudaDezuzud', 'windows.json'), 'utf8')).main;
    } catch {
      return undefined;
    }
  };
  const playButton = () => driver.execute(`
    const button = document.querySelector('button.play');
    return button ? { text: button.textContent.trim(), disabled: button.disabled } : null;`);
  
  // Shown again, the window stands where the player left it.
  async function shownAt(what, place) {
    const id = await launcherWindow(title);
    await until(`${what} at ${place.x},${place.y}`, () => {
      const now = positionOf(id);
      return now.x === place.x && now.y === place.y ? true : now;
    }, 5000);
  }

  it('comes back where the player left it and keeps Play off while the game runs', { timeout: 240000 }, async () => {
    await installSignedIn(driver, path.join(sandbox.root, 'games', 'Orvane Valtrek'));
    // The page's own acceptance and the statistics answered: it starts on Play.
    withDocumentsAccepted(sandbox);
    assert.equal((await invokeIn(driver, 'set_telemetry', { enabled: false, reset: false })).ok, true);
    await driver.execute('location.reload(); return true;');
    await until('the Play button', async () => (await playButton())?.disabled === false);
    const item = JSON.parse(await until('the tray icon', () => trayLines.find((line) => line.includes('"registered"')))).registered;
    await closeToTray(true);

    const id = await launcherWindow(title);
    xdotool('windowmove', '--sync', id, '300', '200');
    const moved = positionOf(id);
    await until('the move to be saved', () => savedMain()?.x === moved.x && savedMain()?.y === moved.y, 5000);

    await driver.click(await driver.execute(`return document.querySelector('button.play');`));
    await until('the game to start', () => existsSync(dump));
    await until('the launcher to hide', () => shownWindow() === null);

    await chooseTrayEntry(sandbox.env, item, 'Open the launcher');
    await shownAt('the launcher reopened from the tray', moved);
    assert.deepEqual(await until('Play to say the game runs', async () => {
      const play = await playButton();
      return play?.text === 'Game running' ? play : null;
    }), { text: 'Game running', disabled: true });

    await closeWindow();
    await until('the launcher to hide in the tray', () => shownWindow() === null);
    await chooseTrayEntry(sandbox.env, item, 'Open the launcher');
    await shownAt('the launcher reopened after a close to the tray', moved);
    await closeWindow();
    await until('the launcher to hide in the tray again', () => shownWindow() === null);

    writeFileSync(hold, '');
    await shownAt('the launcher at the game\'s end', moved);
    await until('Play to come back', async () => (await playButton())?.disabled === false);
    assert.equal((await playButton()).text, 'Play');
    // Only the player's move was saved: a later change of the record (pinning the window)
    // writes the whole store, with the place every return left untouched.
    assert.equal((await invokeIn(driver, 'set_window_pinned', { pinned: true })).ok, true);
    const saved = await until('the pin to be saved', () => (savedMain()?.pinned ? savedMain() : null), 5000);
    assert.deepEqual({ x: saved.x, y: saved.y }, moved);
  });
});
