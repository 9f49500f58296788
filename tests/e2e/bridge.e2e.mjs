// The game bridge in the real windows: the test game (fake_java, the fake world's runtime
// Java) links up through ORVANE_BRIDGE once launched; the chat window, opened from the tray
// menu, shows the game's chat lines, and what the player types there reaches the game; the
// window is dragged by its header with xdotool and kept on top; the optimization window shows
// the game's frame rate and its quality choice reaches the game. A message whose time is out
// of the dates' range does not stop the later ones, and a shared place shows the game's tile.
//
//   node --test tests/e2e/bridge.e2e.mjs   with ORVANE_LAUNCHER, ORVANE_FAKE_WORLD and
//   ORVANE_FAKE_DESKTOP_BUS set
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launcherWindow, positionOf, xdotool, xprop } from './outside_tools.mjs';
import { installSignedIn, invokeIn, isolatedEnv, openFromTray, openOnFakeWorld, startFakeTray, stopLauncher } from './sandbox.mjs';
import { key, until } from './webdriver.mjs';

assert.ok(process.env.ORVANE_FAKE_DESKTOP_BUS, 'ORVANE_FAKE_DESKTOP_BUS names the fake tray watcher of the test build');

const optimization = {
  t: 'optimization', measured: true, fps: 144, target: 60, inWorld: true, enabled: true, tier: 1, choice: 'AUTO',
  level: 0, maxLevel: 5, steps: [], bottleneck: 'none', situation: 'world',
};
const line = (id, text, at = 1767225600000) => ({ id, type: 'TEXT', text, from: 'Zed', mine: false, at, reportable: true });
const chat = (text, ...later) => ({
  t: 'chat', available: true, self: 'Alex_Orvane', map: true,
  tabs: [{ id: 1, kind: 'public', unread: 0, messages: [line(10, text), ...later] }],
});
// A time beyond the dates' range, then a shared place whose map tile the game sends.
const future = line(11, 'venu du futur', 1e16);
const place = line(12, '📌 X: 100, Y: 64, Z: 100 (overworld)', 1767225660000);

describe('the game bridge and the chat window', () => {
  let driver;
  let sandbox;
  let world;
  let tray;
  let hold;
  let nextLine;
  let received;
  let trayLines;

  before(async () => {
    sandbox = isolatedEnv();
    ({ tray, lines: trayLines } = await startFakeTray(sandbox.env));
    hold = path.join(sandbox.root, 'game-may-end');
    nextLine = path.join(sandbox.root, 'next-chat-line');
    received = path.join(sandbox.root, 'game-received');
    const script = path.join(sandbox.root, 'bridge-script');
    writeFileSync(script, [
      JSON.stringify(optimization), JSON.stringify(chat('salut')), `#wait ${nextLine}`, JSON.stringify(chat('ça va ?')),
      `#wait ${nextLine}-future`, JSON.stringify(chat('ça va ?', future)),
      `#wait ${nextLine}-place`, JSON.stringify(chat('ça va ?', future, place)), '',
    ].join('\n'));
    ({ world, driver } = await openOnFakeWorld(sandbox, {
      FAKE_JAVA_HOLD: hold, FAKE_JAVA_BRIDGE_SCRIPT: script, FAKE_JAVA_BRIDGE_RECORD: received,
    }));
  });

  after(async () => {
    if (hold) writeFileSync(hold, '');
    await stopLauncher(driver, sandbox);
    world?.stdin.end();
    tray?.stdin.end();
  });

  const gameReceived = () => (existsSync(received) ? readFileSync(received, 'utf8').split('\n').filter(Boolean)
    .map((line) => JSON.parse(line)) : []);

  it('links the game, shows its chat in the chat window and sends what the player types there', async () => {
    assert.equal(await installSignedIn(driver, path.join(sandbox.root, 'games', 'Orvane Valtrek')), '1.0.0');
    assert.deepEqual(await invokeIn(driver, 'bridge_state', { topic: 'chat' }), { ok: true, value: null });
    await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__ends = [];
      const ended = (event) => { if (event.payload === null) window.__ends.push(event.event); };
      Promise.all([window.__orvane.listen('bridge-chat', ended), window.__orvane.listen('bridge-optimization', ended)])
        .then(() => done(true));`);
    assert.deepEqual(await invokeIn(driver, 'launch_game', { ramMb: 4096 }), { ok: true, value: null });

    // The game said hello: the launcher keeps its last line of each topic.
    const state = await until('the game to link up', async () => {
      const got = await invokeIn(driver, 'bridge_state', { topic: 'chat' });
      return got.ok && got.value ? got.value : null;
    });
    assert.deepEqual(state, chat('salut'));
    assert.deepEqual((await invokeIn(driver, 'bridge_state', { topic: 'optimization' })).value, optimization);
    assert.deepEqual(gameReceived()[0], { t: 'watch', topics: [] });

    const main = await driver.command('GET', '/window');
    const item = JSON.parse(await until('the tray icon', () => trayLines.find((line) => line.includes('"registered"'))));
    await openFromTray(driver, sandbox.env, item.registered, 'Orvane Chat');
    await until('the game to learn that chat is watched', () =>
      gameReceived().some((line) => line.t === 'watch' && line.topics.includes('chat')));

    // The chat view shows the game's line, then the next one the game sends.
    const shows = (text) => driver.execute('return document.querySelector(".chat")?.innerText.includes(arguments[0]) ?? false;', [text]);
    await until('the first chat line in the chat window', () => shows('salut'));
    writeFileSync(nextLine, '');
    await until('the next chat line in the chat window', () => shows('ça va ?'));
    // A message whose time no date holds shows without a time, and the later ones still show;
    // a shared place gets its map tile from the game.
    writeFileSync(`${nextLine}-future`, '');
    await until('the message out of the dates\' range', () => shows('venu du futur'));
    writeFileSync(`${nextLine}-place`, '');
    await until('the shared place after it', () => shows('100 64 100'));
    assert.equal(await driver.execute('return document.querySelector("#chat-msg-11").title;'), '');
    await until('the map tile of the place', () => driver.execute(`
      const tile = document.querySelector('#chat-msg-12 .chat-place-map img');
      return !!tile && tile.complete && tile.naturalWidth === 24;`));

    // A message typed in the chat window reaches the game, with its topic.
    const input = await driver.command('POST', '/element', { using: 'css selector', value: '#chat-input' });
    await driver.click(input);
    await driver.command('POST', `/element/${Object.values(input)[0]}/value`, { text: 'bonjour à tous' });
    await driver.press(key.enter);
    await until('the message to reach the game', () =>
      gameReceived().some((line) => line.t === 'chat' && line.op === 'send' && line.text === 'bonjour à tous' &&
        line.id === 1 && line.replyTo === 0));
    const message = { op: 'send', id: 1, text: 'hors sujet', confirmed: false, replyTo: 0 };
    assert.deepEqual(await invokeIn(driver, 'bridge_send', { topic: 'shop', payload: message }), { ok: true, value: false });

    // Dragged by its header: the window manager moves it from the press on the header.
    const id = await launcherWindow('Orvane Chat');
    const before = positionOf(id);
    const head = await driver.execute(`
      const box = document.querySelector('.live-head h1').getBoundingClientRect();
      return { x: Math.round(box.left + 5), y: Math.round(box.top + box.height / 2) };`);
    xdotool('mousemove', '--sync', String(before.x + head.x), String(before.y + head.y));
    xdotool('mousedown', '1');
    let step = 0;
    await until('the window to follow the pointer', () => {
      step += 10;
      xdotool('mousemove', '--sync', String(before.x + head.x + 150 + step), String(before.y + head.y + 100));
      const now = positionOf(id);
      return now.x > before.x + 100 && now.y > before.y + 50;
    }, 10000, 200);
    xdotool('mouseup', '1');

    // Kept on top at the window's own request.
    assert.deepEqual(await invokeIn(driver, 'set_window_pinned', { pinned: true }), { ok: true, value: null });
    await until('the window to stay above', () =>
      xprop(id, '_NET_WM_STATE').includes('_NET_WM_STATE_ABOVE'));

    // The optimization window reads the game's figures, and its quality choice reaches the
    // game.
    await openFromTray(driver, sandbox.env, item.registered, 'Orvane Optimization');
    const fps = await until('the game\'s frame rate in the optimization window', () =>
      driver.execute('return document.querySelector(".live-fps-figure strong")?.textContent ?? null;'));
    assert.equal(fps, '144');
    await driver.click(await driver.command('POST', '/element', { using: 'css selector', value: 'input[name="tier"][value="HIGH"]' }));
    await until('the choice to reach the game', () =>
      gameReceived().some((line) => line.t === 'optimization' && line.set === 'tier' && line.value === 'HIGH'));
    assert.deepEqual(gameReceived().filter((line) => line.t === 'watch').at(-1), { t: 'watch', topics: ['chat', 'optimization'] });

    // When the game goes, the windows that listen hear null on both topics (the tool windows
    // close with the game: the launcher window listens too).
    await driver.command('POST', '/window', { handle: main });
    writeFileSync(hold, '');
    await until('the end of the link', async () => {
      const got = await driver.execute('return window.__ends;');
      return got.includes('bridge-optimization') && got.includes('bridge-chat');
    });
    assert.deepEqual(await invokeIn(driver, 'bridge_state', { topic: 'chat' }), { ok: true, value: null });
  });
});
