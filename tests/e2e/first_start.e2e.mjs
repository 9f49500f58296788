// A new player's first start, walked in the real window against the fake world with the
// keyboard as far as it goes: the page opens in the locale's language, the player switches
// to English and accepts the legal documents, passes the statistics question, installs,
// signs in (once cancelled with Escape) and lands on Play; a second start goes straight to
// Play in the language chosen. What chromium cannot show is checked here: the secure
// context, local storage kept on the page's own scheme, the language given by the host.
//
// The home page's picture is written to $ORVANE_E2E_SHOTS/home.png (default: the temporary
// folder); docs/home.png in the repository is one of those.
//
//   node --test tests/e2e/first_start.e2e.mjs   with ORVANE_LAUNCHER and ORVANE_FAKE_WORLD set
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { closeLauncher, isolatedEnv, pageAtRest, startFakeWorld, stopLauncher } from './sandbox.mjs';
import { Driver, key, until } from './webdriver.mjs';

const launcher = process.env.ORVANE_LAUNCHER;
assert.ok(launcher, 'ORVANE_LAUNCHER names the launcher of the test build');

// What has the keyboard focus.
const focused = (driver) => driver.execute(`
  const el = document.activeElement;
  return { tag: el.tagName.toLowerCase(), id: el.id, text: el.textContent.trim(), role: el.getAttribute('role'),
           type: el.getAttribute('type'), checked: el.checked === true, disabled: el.disabled === true };`);

// Presses Tab until `matches` holds for the focused element, as a player looking for it would.
async function tabTo(driver, what, matches) {
  for (let presses = 0; presses < 40; presses++) {
    if (matches(await focused(driver))) return;
    await driver.press(key.tab);
  }
  throw new Error(`Tab never reaches ${what}`);
}

const button = (text) => (el) => el.tag === 'button' && el.text === text && !el.disabled;

// The text of the page's error notice and of the gate screens' alert, or null.
const shownError = (driver) => driver.execute(`
  return document.querySelector('.notice.error, .alert, .login-error')?.textContent ?? null;`);

const hasButton = (driver, text) => driver.execute(
  `return [...document.querySelectorAll('button')].some((b) => b.textContent.trim() === arguments[0]);`, [text]);

const bootEnded = (driver) => until('the end of the boot screen', () =>
  driver.execute(`return !!window.__orvane && !document.querySelector('.boot') && !!document.querySelector('main.win');`));

// Width and height from a PNG's header.
function pngSize(png) {
  assert.equal(png.subarray(0, 8).toString('hex'), '89504e470d0a1a0a');
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
}

describe("a new player's first start", () => {
  let driver;
  let sandbox;
  let world;

  before(async () => {
    sandbox = isolatedEnv();
    // The host hands the locale's language to the page, which starts in it.
    delete sandbox.env.LC_ALL;
    delete sandbox.env.LC_MESSAGES;
    delete sandbox.env.LANGUAGE;
    sandbox.env.LANG = 'fr_FR.UTF-8';
    const settingsFile = path.join(sandbox.root, 'settings.json');
    // Microsoft approves a code only after a few polls, so the sign-in screen stays a moment.
    world = await startFakeWorld(settingsFile, sandbox.env, ['--slow-sign-in']);
    sandbox.env.ORVANE_SETTINGS = settingsFile;
    driver = await Driver.start(sandbox.env);
    await driver.newSession(launcher, ['--automation']);
    await bootEnded(driver);
  });

  after(async () => {
    await stopLauncher(driver, sandbox);
    world?.stdin.end();
  });

  it('runs the page as a secure context with local storage on its own scheme', async () => {
    const page = await driver.execute(`
      localStorage.setItem('orvane-probe', '1');
      const stored = localStorage.getItem('orvane-probe');
      localStorage.removeItem('orvane-probe');
      return { secure: window.isSecureContext, digest: typeof crypto.subtle?.digest, stored };`);
    assert.deepEqual(page, { secure: true, digest: 'function', stored: '1' });
  });

  it('opens on the legal documents under the title bar, in the language of the locale', async () => {
    const gate = await until('the legal dialog', () => driver.execute(`return document.querySelector('.legal-box') && {
      browser: navigator.languages[0], page: document.documentElement.lang, bar: !!document.querySelector('header.titlebar'),
      title: document.querySelector('#legal-title').textContent, main: !!document.querySelector('nav.rail') };`));
    assert.deepEqual(gate, { browser: 'fr-FR', page: 'fr', bar: true, title: 'Avant de commencer', main: false });
  });

  it('accepts the legal documents with the keyboard, in the language the player picks', async () => {
    const english = await driver.execute(`return document.querySelector('.lang-switch option[value="en"]');`);
    await driver.click(english);
    await until('the English documents', async () =>
      (await driver.execute(`return document.querySelector('#legal-title').textContent;`)) === 'Before you start');

    for (let step = 1; step <= 4; step++) {
      await until(`step ${step}`, () => driver.execute(
        `return document.querySelector('.legal-actions').textContent.includes(arguments[0]);`, [`Step ${step} / 4`]));
      // Each document is read to its end before its box can be ticked; Next leaves the
      // keyboard on the new text.
      if (step > 1) assert.equal((await focused(driver)).role, 'tabpanel');
      await tabTo(driver, 'the document text', (el) => el.role === 'tabpanel');
      await driver.press(key.end);
      await until('the unlocked box', () => driver.execute(`return !document.querySelector('.legal-check input').disabled;`));
      await tabTo(driver, 'the box', (el) => el.type === 'checkbox');
      await driver.press(key.space);
      assert.equal((await focused(driver)).checked, true);
      await tabTo(driver, 'the next step', button(step < 4 ? 'Next' : 'Accept and continue'));
      await driver.press(key.enter);
    }
    await until('the legal dialog to go', () => driver.execute(`return !document.querySelector('.legal-box:not(.tele-box)');`));
    assert.equal(await shownError(driver), null);
  });

  it('passes the statistics question on to the home page', async () => {
    // A new player was never asked: the core says so and the page asks before the home page.
    await until('the consent screen', () => driver.execute(`return !!document.querySelector('.tele-box');`));
    await tabTo(driver, 'the refusal', button('No thanks'));
    await driver.press(key.enter);
    await until('the install button', () => hasButton(driver, 'Install'));
    assert.equal(await shownError(driver), null);
  });

  it('installs from the fake world with a bar that only moves forward, up to 100', async () => {
    await driver.execute(`
      window.__bar = [];
      new MutationObserver(() => {
        const bar = document.querySelector('.installing [role=progressbar]');
        const value = bar && Number(bar.getAttribute('aria-valuenow'));
        if (bar && window.__bar.at(-1) !== value) window.__bar.push(value);
      }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['aria-valuenow'] });
      return true;`);
    await tabTo(driver, 'the install button', button('Install'));
    await driver.press(key.enter);
    await until('the sign-in offer', () => hasButton(driver, 'Sign in with Microsoft'), 60000);
    const bar = await driver.execute('return window.__bar;');
    assert.deepEqual(bar.slice().sort((a, b) => a - b), bar, `the bar went back: ${bar.join(', ')}`);
    assert.equal(bar.at(-1), 100, bar.join(', '));
    assert.equal(await driver.execute(`return document.querySelector('.hero .tag').textContent;`), 'SEASON 1 · PACK 1.0.0');
    assert.equal(await shownError(driver), null);
  });

  it('signs in with the code shown, after a first try left with Escape', async () => {
    const signIn = async () => {
      await tabTo(driver, 'the sign-in button', button('Sign in with Microsoft'));
      await driver.press(key.enter);
      return until('the code', () => driver.execute(`
        const code = document.querySelector('.login-code')?.textContent;
        return code !== 'ABCD-EFGH' ? null : { focus: document.activeElement.id, help: document.querySelector('#login-help').textContent };`));
    };
    const screen = await signIn();
    assert.equal(screen.focus, 'login-title');
    assert.match(screen.help, /microsoft\.example\/link and enter this code/);
    // The browser is started by the desktop's opener, apart from the page: wait for its note.
    const opened = await until('the browser to get the link', () => (sandbox.browserLog().length ? sandbox.browserLog() : null));
    assert.deepEqual(opened, ['https://microsoft.example/link']);

    await driver.press(key.escape);
    await until('the home page again', () => hasButton(driver, 'Sign in with Microsoft'));
    // The keyboard comes back to the home page's button, not to the document.
    await until('the keyboard on the sign-in button', async () => button('Sign in with Microsoft')(await focused(driver)));
    assert.equal(await driver.execute(`return !!document.querySelector('.login-screen');`), false);

    await signIn();
    await until('the Play button', () => hasButton(driver, 'Play'), 30000);
    await until('the keyboard on Play', async () => button('Play')(await focused(driver)));
    assert.equal(await driver.execute(`return document.querySelector('.rail .me').getAttribute('aria-label');`), 'Alex_Orvane');
    // The skin arrives as a data address, which the page's policy lets the canvas draw.
    const face = await until("the player's face in the rail", () => driver.execute(`
      const canvas = document.querySelector('.rail .me canvas:not([hidden])');
      return canvas && [...canvas.getContext('2d').getImageData(2, 4, 1, 1).data];`));
    assert.deepEqual(face, [60, 90, 200, 255]);
    assert.equal(await shownError(driver), null);
  });

  it('shows the home page with Play in a picture of the window', async () => {
    await pageAtRest(driver);
    const png = await driver.screenshot();
    const view = await driver.execute('return { width: innerWidth, height: innerHeight };');
    assert.deepEqual(pngSize(png), view);
    const folder = process.env.ORVANE_E2E_SHOTS ?? tmpdir();
    mkdirSync(folder, { recursive: true });
    writeFileSync(path.join(folder, 'home.png'), png);
  });

  it('opens a second start on Play, in the language the player chose', async () => {
    await closeLauncher(driver, sandbox);
    driver = await Driver.start(sandbox.env);
    await driver.newSession(launcher, ['--automation']);
    await bootEnded(driver);
    await until('the Play button', () => hasButton(driver, 'Play'));
    assert.equal(await driver.execute('return document.documentElement.lang;'), 'en');
    assert.equal(await driver.execute(`return !!document.querySelector('.legal-box, .tele-box');`), false);
  });
});
