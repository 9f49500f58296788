// Every screen of the launcher drawn for a look by hand, in the real windows against the fake
// world, as a new player meets them: the legal gate, the statistics question, home before the
// install and signed out, the shop signed out, the sign-in screen, then each page and each
// settings tab, the legal documents read again, the credits and the uninstall confirmation,
// in English and in French at 980×620 and 1600×1000, as {screen}-{lang}-{width}x{height}.png;
// then, with the test game running, the chat and optimization windows at their minimum size
// as {window}-{lang}-minimum.png. The pictures go to $ORVANE_E2E_SHOTS (tests/e2e/draw-screens
// sets build/test/tests/e2e-shots/). It checks only that each screen shows; the look is for
// a person to judge.
//
//   tests/e2e/draw-screens build/test   (or node --test tests/e2e/screens.e2e.mjs with
//   ORVANE_LAUNCHER, ORVANE_FAKE_WORLD and ORVANE_FAKE_DESKTOP_BUS set)
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { englishEnv, invokeIn, openFromTray, openOnFakeWorld, startFakeTray, stopLauncher } from './sandbox.mjs';
import { until } from './webdriver.mjs';

assert.ok(process.env.ORVANE_FAKE_DESKTOP_BUS, 'ORVANE_FAKE_DESKTOP_BUS names the fake tray watcher of the test build');
const shots = process.env.ORVANE_E2E_SHOTS ?? tmpdir();
const sizes = [[980, 620], [1600, 1000]];
const languages = ['en', 'fr'];

// What the test game shows: a conversation with every kind of row, and its frame rates.
const day = 86_400_000;
const now = Date.now();
const row = (id, from, text, at, more = {}) => ({ id, type: 'TEXT', text, from, mine: false, at, reportable: true, ...more });
const chat = {
  t: 'chat', available: true, self: 'Alex_Orvane', map: true, maxLength: 256,
  tabs: [
    { id: 1, kind: 'public', unread: 0, messages: [
      row(1, 'Lou', 'On se retrouve à la base ce soir ?', now - day - 3_600_000, { uuid: 'u-lou', grade: { label: 'Légende', color: '#ffaa00' } }),
      row(2, 'Server', 'Max a rejoint la partie', now - 3_600_000, { type: 'SYSTEM', reportable: false }),
      row(3, 'Max', 'Regardez ce que j’ai construit **hier** @Alex_Orvane', now - 3_000_000, { uuid: 'u-max' }),
      row(4, 'Max', 'capture', now - 2_990_000, { uuid: 'u-max', type: 'IMAGE', text: 'shot-1',
        reactions: [{ item: 'orvane:plus_one', count: 3, mine: true }, { item: 'minecraft:cake', count: 1 }] }),
      row(5, 'Max', '📌 X: 120, Y: 64, Z: -340 (overworld)', now - 2_980_000, { uuid: 'u-max' }),
      row(6, 'Alex_Orvane', 'Superbe, j’arrive !', now - 600_000, { mine: true, reportable: false, reply: { id: 3, from: 'Max', text: 'Regardez ce que j’ai construit' } }),
    ] },
    { id: 2, kind: 'dm', name: 'Lou', unread: 2, messages: [row(20, 'Lou', 'salut', now - 60_000)] },
    { id: 3, kind: 'group', name: 'Équipe', unread: 0, messages: [] },
  ],
};
const optimization = {
  t: 'optimization', measured: true, fps: 144, target: 60, inWorld: true, enabled: true, tier: 1, choice: 'AUTO',
  level: 0, maxLevel: 5, steps: [], bottleneck: 'none', situation: 'world',
};

const rail = (label) => `nav.rail button[aria-label="${label}"]`;

describe('every screen, for a look by hand', () => {
  let driver;
  let sandbox;
  let world;
  let tray;
  let trayLines;
  let hold;

  before(async () => {
    sandbox = englishEnv();
    ({ tray, lines: trayLines } = await startFakeTray(sandbox.env));
    hold = path.join(sandbox.root, 'game-may-end');
    const script = path.join(sandbox.root, 'bridge-script');
    writeFileSync(script, `${JSON.stringify(optimization)}\n${JSON.stringify(chat)}\n`);
    // The sign-in screen stays while Microsoft is polled a few times.
    ({ world, driver } = await openOnFakeWorld(sandbox, { FAKE_JAVA_HOLD: hold, FAKE_JAVA_BRIDGE_SCRIPT: script },
      { worldFlags: ['--slow-sign-in'] }));
    // A wait inside the page that does not end fails the walk instead of holding it.
    await driver.command('POST', '/timeouts', { script: 20000 });
  });

  after(async () => {
    if (hold) writeFileSync(hold, '');
    await stopLauncher(driver, sandbox);
    world?.stdin.end();
    tray?.stdin.end();
  });

  const find = (selector, text) => driver.execute(
    `return [...document.querySelectorAll(arguments[0])].find((el) => arguments[1] === null || el.textContent.trim() === arguments[1]) ?? null;`,
    [selector, text ?? null]);
  const click = async (selector, text) => driver.click(await until(`${selector} ${text ?? ''}`, () => find(selector, text)));
  const shows = (what, selector, timeoutMs) => until(what, () => find(selector), timeoutMs);

  const setLanguage = (lang) => driver.execute(`localStorage.setItem('orvane-lang', arguments[0]);
    window.dispatchEvent(new StorageEvent('storage', { key: 'orvane-lang', newValue: arguments[0] }));
    return true;`, [lang]);

  // Waits until the window shows what it will keep showing: the size asked, the language's
  // texts, the fonts and pictures loaded, no finite animation running.
  async function settled(lang) {
    await until('the language', () => driver.execute('return document.documentElement.lang === arguments[0];', [lang]));
    await until('the end of the animations', () => driver.execute(`return document.getAnimations()
      .every((a) => a.playState !== 'running' || a.effect?.getTiming().iterations === Infinity);`));
    await until('the fonts and pictures', () => driver.execute(`
      const waiting = [...document.images].filter((image) => !image.complete).map((image) => image.src.slice(0, 60));
      return document.fonts.status === 'loaded' && waiting.length === 0 ? true : { fonts: document.fonts.status, waiting };`)
      .then((ready) => ready === true));
  }

  async function shoot(name) {
    mkdirSync(shots, { recursive: true });
    // The driver's picture is taken from a frame the web view draws after the request, and a
    // still page draws none: the body's outline, too faint to see, changes on each of the next
    // 120 frames so that the frames go on while the picture is taken.
    await driver.execute(`const body = document.body.style;
      let frame = 0;
      const tick = () => {
        body.outline = frame % 2 ? '1px solid rgba(0, 0, 0, 0.02)' : '1px solid rgba(0, 0, 0, 0.01)';
        if (++frame < 120) requestAnimationFrame(tick);
        else body.outline = '';
      };
      requestAnimationFrame(tick);
      return true;`);
    writeFileSync(path.join(shots, `${name}.png`), await driver.screenshot());
    process.stderr.write(`drawn: ${name}.png\n`);
  }

  async function resize(width, height) {
    await driver.command('POST', '/window/rect', { width, height });
    await until(`the window at ${width}×${height}`, async () => {
      const rect = await driver.command('GET', '/window/rect');
      return rect.width === width && rect.height === height;
    });
  }

  // The screen now shown, in both languages at both sizes; the window is left in English at
  // the small size.
  async function drawEverywhere(screen) {
    for (const [width, height] of sizes) {
      await resize(width, height);
      for (const lang of languages) {
        await setLanguage(lang);
        await settled(lang);
        await shoot(`${screen}-${lang}-${width}x${height}`);
      }
    }
    await setLanguage('en');
    await resize(...sizes[0]);
    await settled('en');
  }

  it('draws the gates', async () => {
    await shows('the legal gate', '.legal-box');
    await drawEverywhere('legal-gate');
    for (let step = 1; step <= 4; step++) {
      await until(`step ${step}`, () => driver.execute(
        `return document.querySelector('.legal-actions')?.textContent.includes(arguments[0]) ?? false;`, [`Step ${step} / 4`]));
      await driver.execute(`const text = document.querySelector('.legal-text');
        text.scrollTop = text.scrollHeight; text.dispatchEvent(new Event('scroll')); return true;`);
      await until('the unlocked box', () => driver.execute(`return !document.querySelector('.legal-check input').disabled;`));
      await driver.click(await find('.legal-check input'));
      await click('.legal-actions button', step < 4 ? 'Next' : 'Accept and continue');
    }
    await shows('the statistics question', '.tele-box');
    await drawEverywhere('statistics-question');
    await click('.tele-box button', 'No thanks');
    await shows('the install offer', '.stage button');
    await drawEverywhere('home-not-installed');
    await click('.stage button', 'Install');
    await until('the sign-in offer', () => find('.stage button', 'Sign in with Microsoft'), 90000);
    await drawEverywhere('home-signed-out');
    await driver.click(await find(rail('Shop')));
    await shows('the shop', '.shop, .shop-card, .empty-state');
    await drawEverywhere('shop-signed-out');
    await driver.click(await find(rail('Home')));
    await click('.stage button', 'Sign in with Microsoft');
    await until('the code', () => driver.execute(`return document.querySelector('.login-code')?.textContent === 'ABCD-EFGH';`));
    await drawEverywhere('sign-in');
    await until('the Play button', () => find('.stage button', 'Play'), 60000);
  });

  it('draws every page, settings tab and dialog', async () => {
    await drawEverywhere('home');
    await driver.click(await find(rail('Optimize')));
    await shows('the optimisation preview', '.opt-ok, .opt-list');
    await drawEverywhere('optimize');
    await driver.click(await find(rail('Shop')));
    await shows('the grades', '.shop-card');
    await drawEverywhere('shop');
    await driver.click(await find(rail('Settings')));
    const tabs = await until('the settings tabs', () => driver.execute(
      `const tabs = [...document.querySelectorAll('[role=tab]')].map((tab) => tab.textContent.trim()); return tabs.length ? tabs : null;`));
    for (const tab of tabs) {
      await click('[role=tab]', tab);
      await drawEverywhere(`settings-${tab.toLowerCase().replace(/\W+/g, '-')}`);
    }
    await click('[role=tab]', 'Account');
    await click('.legal-list button', 'Read again');
    await shows('the documents', '.legal-box');
    await drawEverywhere('legal-read');
    await click('.legal-box button.link', 'Mods and licenses');
    await shows('the credits', '.credits-box');
    await drawEverywhere('credits');
    await driver.execute(`[...document.querySelectorAll('.credits-box button, .legal-box button')].filter((b) => b.classList.contains('primary')).forEach((b) => b.click()); return true;`);
    await until('the dialogs to close', () => driver.execute(`return !document.querySelector('.legal');`));
    await click('[role=tab]', 'Advanced');
    await click('.danger-row button', 'Delete everything');
    await shows('the uninstall confirmation', 'dialog[open]');
    await drawEverywhere('uninstall-confirm');
    await click('dialog[open] button', 'Cancel');
    await until('the confirmation to close', () => driver.execute(`return !document.querySelector('dialog[open]');`));
    await driver.click(await find(rail('Home')));
  });

  it('draws the tool windows at their minimum size while the game runs', async () => {
    const main = await driver.command('GET', '/window');
    await click('.stage button', 'Play');
    await until('the game to link up', async () => (await invokeIn(driver, 'bridge_state', { topic: 'chat' })).value ?? null, 60000);
    const item = JSON.parse(await until('the tray icon', () => trayLines.find((line) => line.includes('"registered"'))));
    for (const [label, screen, ready] of [
      ['Orvane Chat', 'chat', '#chat-msg-5 .chat-place-map img'],
      ['Orvane Optimization', 'optimization', '.live-fps-figure strong'],
    ]) {
      await driver.command('POST', '/window', { handle: main });
      await openFromTray(driver, sandbox.env, item.registered, label);
      await shows(`the ${screen} window's content`, ready);
      // Asked smaller than its limits, the window gets its minimum size (the optimization
      // window has one size only, and may refuse the request).
      await driver.command('POST', '/window/rect', { width: 100, height: 100 }).catch(() => undefined);
      for (const lang of languages) {
        await setLanguage(lang);
        await settled(lang);
        const { width, height } = await driver.execute('return { width: innerWidth, height: innerHeight };');
        await shoot(`${screen}-${lang}-minimum-${String(width)}x${String(height)}`);
      }
      await setLanguage('en');
    }
  });
});
