// The launcher window's layout and dialogs in the real window against the fake world, which
// offers a launcher update: the notice area never lies over a page's heading or buttons, the
// legal documents read again and the credits are modal dialogs that the keyboard cannot
// leave, that Escape closes and that give the focus back, and every Tab stop of the home
// page shows its focus ring whole.
//
//   node --test tests/e2e/layout.e2e.mjs   with ORVANE_LAUNCHER and ORVANE_FAKE_WORLD set
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { englishEnv, openOnFakeWorld, stopLauncher, withDocumentsAccepted } from './sandbox.mjs';
import { key, until } from './webdriver.mjs';

assert.ok(process.env.ORVANE_LAUNCHER, 'ORVANE_LAUNCHER names the launcher of the test build');
assert.ok(process.env.ORVANE_FAKE_WORLD, 'ORVANE_FAKE_WORLD names the fake_world of the test build');
const standIn = path.join(path.dirname(process.env.ORVANE_FAKE_WORLD), 'stand_in_launcher');

// Clicks the first enabled element of `selector` whose text is `text`.
async function clickText(driver, selector, text) {
  const element = await until(`${selector} "${text}"`, () => driver.execute(
    `return [...document.querySelectorAll(arguments[0])].find((el) => el.textContent.trim() === arguments[1] && !el.disabled) ?? null;`,
    [selector, text]));
  await driver.click(element);
}

const clickRail = async (driver, label) => driver.click(await until(`the ${label} button`, () => driver.execute(
  `return document.querySelector('nav.rail button[aria-label="' + arguments[0] + '"]');`, [label])));

const setLanguage = (driver, lang) => driver.execute(`localStorage.setItem('orvane-lang', arguments[0]);
  window.dispatchEvent(new StorageEvent('storage', { key: 'orvane-lang', newValue: arguments[0] })); return true;`, [lang]);

// Where the notices end, and what of the page lies above that line or under them: the page's
// pane, its heading and the given buttons by their rectangles, and whatever the pointer meets
// at their middles.
const overlaps = (driver, heading, buttons) => driver.execute(`
  const notices = document.querySelector('.notices').getBoundingClientRect();
  const pane = document.querySelector('.content > .page, .content > .stage');
  const faults = [];
  if (pane.getBoundingClientRect().top < notices.bottom) faults.push('the page pane starts under the notices');
  for (const selector of [arguments[0], ...arguments[1]]) {
    const el = document.querySelector(selector);
    if (!el) { faults.push(selector + ' is missing'); continue; }
    const r = el.getBoundingClientRect();
    if (!el.closest('.notices') && r.top < notices.bottom) faults.push(selector + ' starts under the notices');
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!hit || !el.contains(hit)) faults.push(selector + ' is covered by ' + (hit ? hit.className : 'nothing'));
  }
  return faults;`, [heading, buttons]);

// Whether the focused element shows its focus ring whole: an outline of at least 2 px that no
// edge of the window or of a clipping ancestor cuts, on an element nothing lies over.
const ringShown = (driver) => driver.execute(`
  const el = document.activeElement;
  if (!el || el === document.body) return 'none';
  const label = el.tagName.toLowerCase() + '.' + el.className + ' "' + (el.getAttribute('aria-label') ?? el.textContent).trim().slice(0, 24) + '"';
  const style = getComputedStyle(el);
  const width = parseFloat(style.outlineWidth);
  if (!el.matches(':focus-visible') || style.outlineStyle === 'none' || width < 2) return label + ': no ring';
  const reach = Math.max(0, parseFloat(style.outlineOffset) + width);
  const r = el.getBoundingClientRect();
  const clips = [{ left: 0, top: 0, right: innerWidth, bottom: innerHeight, name: 'the window' }];
  for (let up = el.parentElement; up; up = up.parentElement) {
    const s = getComputedStyle(up);
    if (s.overflowX !== 'visible' || s.overflowY !== 'visible') {
      const b = up.getBoundingClientRect();
      clips.push({ left: b.left, top: b.top, right: b.right, bottom: b.bottom, name: up.className });
    }
  }
  const cut = clips.find((c) => r.left - reach < c.left || r.top - reach < c.top || r.right + reach > c.right || r.bottom + reach > c.bottom);
  if (cut) return label + ': ring cut by ' + cut.name;
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return hit && el.contains(hit) ? 'ok' : label + ': covered by ' + (hit ? hit.className : 'nothing');`);

const inside = (driver, selector) => driver.execute(`return !!document.querySelector(arguments[0])?.contains(document.activeElement);`, [selector]);

// Tab and Shift+Tab all the way round and more: the focus stays in the open dialog `selector`.
async function assertTabStaysIn(driver, selector) {
  const stops = await driver.execute(`return document.querySelector(arguments[0]).querySelectorAll('button, input, [tabindex="0"]').length;`, [selector]);
  for (const keys of [[key.tab], [key.shift, key.tab]]) {
    for (let i = 0; i <= stops + 1; i++) {
      await driver.chord(...keys);
      if (await inside(driver, selector)) continue;
      const at = await driver.execute(`const el = document.activeElement; return el.tagName + '.' + el.className + ' "' + el.textContent.trim().slice(0, 30) + '"';`);
      assert.fail(`${keys.length > 1 ? 'Shift+Tab' : 'Tab'} ${i + 1} leaves ${selector} for ${at}`);
    }
  }
}

describe('the launcher window layout', () => {
  let driver;
  let sandbox;
  let world;

  before(async () => {
    sandbox = englishEnv();
    const data = withDocumentsAccepted(sandbox);
    writeFileSync(path.join(data, 'settings.json'),
      JSON.stringify({ telemetry: false, install_id: '0123456789abcdef0123456789abcdef', asked: true, scope: 2 }));
    ({ world, driver } = await openOnFakeWorld(sandbox, {}, { worldFlags: ['--launcher-release', standIn] }));
    await until('the update offer', () => driver.execute(`return document.querySelector('.notice.update')?.textContent.includes('9.0.0') ?? false;`));
    // Installed and signed in, with the friends beside the news: every page and every home
    // page part to lay out.
    await clickText(driver, '.stage button', 'Install');
    await until('the installation', () => driver.execute(
      `return [...document.querySelectorAll('.stage button')].some((b) => ['Sign in with Microsoft', 'Play'].includes(b.textContent.trim()));`), 90000);
    if (!(await driver.execute(`return !!document.querySelector('.rail .me.signed');`))) await clickText(driver, '.stage button', 'Sign in with Microsoft');
    await until('the player', () => driver.execute(`return !!document.querySelector('.rail .me.signed');`), 60000);
    const social = await driver.execute(`return document.querySelector('nav.rail button[aria-pressed]');`);
    if ((await driver.execute('return arguments[0].getAttribute("aria-pressed");', [social])) !== 'true') await driver.click(social);
    await until('the news and the friends', () => driver.execute(`return !!document.querySelector('.cards .news-big') && !!document.querySelector('.friends .fr');`));
  });

  after(async () => {
    await stopLauncher(driver, sandbox);
    world?.stdin.end();
  });

  it('keeps the update notice off every page heading and button, at both sizes and in both languages', async () => {
    for (const [width, height] of [[980, 620], [1600, 1000]]) {
      await driver.command('POST', '/window/rect', { width, height });
      for (const [lang, labels] of [['en', ['Home', 'Optimize', 'Shop', 'Settings']], ['fr', ['Accueil', 'Optimiser', 'Boutique', 'Paramètres']]]) {
        await setLanguage(driver, lang);
        const pages = [['.hero h1', ['.stage button.primary']], ['.opt-head h1', ['.opt-head button', '.notice.update button']],
          ['.shop-head h1', ['.shop-head button']], ['.page > h1', []]];
        for (const [index, label] of labels.entries()) {
          await clickRail(driver, label);
          const [heading, buttons] = pages[index];
          await until(`the ${label} page`, () => driver.execute(`return !!document.querySelector(arguments[0]);`, [heading]));
          if (index === 1) await until('the analysis', () => driver.execute(`return !!document.querySelector('.opt-ok, .opt-list');`));
          assert.deepEqual(await overlaps(driver, heading, buttons), [], `${label} at ${width}×${height}`);
        }
      }
    }
    await setLanguage(driver, 'en');
  });

  it('shows the focus ring of every Tab stop of the home page whole', async () => {
    await driver.command('POST', '/window/rect', { width: 980, height: 620 });
    await clickRail(driver, 'Home');
    await until('the news and the friends', () => driver.execute(`return !!document.querySelector('.cards .news-big') && !!document.querySelector('.friends .fr');`));
    // Round the stops forwards, then backwards: the pane scrolls its stops in at its bottom,
    // then at its top.
    for (const keys of [[key.tab], [key.shift, key.tab]]) {
      await driver.execute('document.activeElement.blur(); return true;');
      const seen = [];
      for (let i = 0; i < 16; i++) {
        await driver.chord(...keys);
        seen.push(await ringShown(driver));
      }
      assert.deepEqual(seen.filter((line) => line !== 'ok'), [], keys.length > 1 ? 'Shift+Tab' : 'Tab');
    }
  });

  it('makes the documents read again and the credits modal: Tab stays inside, Escape closes each, the focus goes back', async () => {
    await clickRail(driver, 'Settings');
    await clickText(driver, '[role=tab]', 'Account');
    const reread = await until('Read again', () => driver.execute(`return document.querySelector('.legal-list button');`));
    await driver.click(reread);
    await until('the documents', () => driver.execute(`return document.querySelector('dialog.legal[open]')?.matches(':modal') ?? false;`));
    assert.equal(await inside(driver, 'dialog.legal[open]'), true);
    await assertTabStaysIn(driver, 'dialog.legal[open]');

    await clickText(driver, '.legal-box button.link', 'Mods and licenses');
    await until('the credits', () => driver.execute(`return document.activeElement === document.querySelector('dialog.credits[open] .credits-search');`));
    await assertTabStaysIn(driver, 'dialog.credits[open]');
    // Escape closes the credits even from a search holding text.
    await driver.click(await driver.execute(`return document.querySelector('.credits-search');`));
    await driver.press(...'sodium', key.escape);
    await until('the credits to close', () => driver.execute(`return !document.querySelector('dialog.credits');`));
    assert.equal(await driver.execute(`return document.activeElement.textContent.trim();`), 'Mods and licenses');

    await driver.press(key.escape);
    await until('the documents to close', () => driver.execute(`return !document.querySelector('dialog.legal');`));
    assert.equal(await driver.execute(`return document.activeElement === arguments[0];`, [reread]), true);
  });
});
