// The launcher's pages in the real window against the fake world: the settings page moves
// the installation to another folder (through the desktop's folder dialog) with its
// progress, then uninstalls it; a staff player switches vanish; the credits dialog filters
// by a search typed with an accent; the shop opens a grade's checkout in the browser. The
// pages' pictures go to $ORVANE_E2E_SHOTS.
//
//   node --test tests/e2e/pages.e2e.mjs   with ORVANE_LAUNCHER and ORVANE_FAKE_WORLD set
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launcherWindow, launcherWindows, xdotool } from './outside_tools.mjs';
import { englishEnv, invokeIn, openOnFakeWorld, pageAtRest, stopLauncher, withDocumentsAccepted } from './sandbox.mjs';
import { until } from './webdriver.mjs';

assert.ok(process.env.ORVANE_LAUNCHER, 'ORVANE_LAUNCHER names the launcher of the test build');

const shots = process.env.ORVANE_E2E_SHOTS ?? tmpdir();

async function shoot(driver, name) {
  mkdirSync(shots, { recursive: true });
  writeFileSync(path.join(shots, `${name}.png`), await driver.screenshot());
}

// Clicks the first element of `selector` whose text is `text` (all of them when omitted).
async function clickText(driver, selector, text) {
  const element = await until(`${selector} "${text}"`, () => driver.execute(
    `return [...document.querySelectorAll(arguments[0])].find((el) => el.textContent.trim() === arguments[1] && !el.disabled) ?? null;`,
    [selector, text]));
  await driver.click(element);
}

const textOf = (driver, selector) => driver.execute(`return document.querySelector(arguments[0])?.textContent ?? null;`, [selector]);

// Picks `folder` in the desktop's folder dialog once it shows: its location typed, then Enter.
async function pickInFolderDialog(folder) {
  const id = await launcherWindow('Choose a folder');
  xdotool('windowactivate', '--sync', id);
  xdotool('key', '--clearmodifiers', 'ctrl+l');
  xdotool('type', '--delay', '5', `${folder}/`);
  xdotool('key', 'Return');
  await until('the folder dialog to close', () => {
    if (launcherWindows('Choose a folder').length === 0) return true;
    xdotool('key', 'Return');
    return false;
  }, 10000, 500);
}

describe('the launcher pages', () => {
  let driver;
  let sandbox;
  let world;
  let root;

  before(async () => {
    sandbox = englishEnv();
    withDocumentsAccepted(sandbox);
    ({ world, driver } = await openOnFakeWorld(sandbox));
    await until('the main layout', () => driver.execute(`return !!document.querySelector('.tele-box, nav.rail');`));
    if (await driver.execute(`return !!document.querySelector('.tele-box');`)) await clickText(driver, '.tele-box button', 'No thanks');
    await clickText(driver, '.stage button', 'Install');
    // Waits for the sign-in offer, or Play when the desktop's keyring still holds a sign-in of
    // an earlier test; a failed install says why.
    const installed = await until('the installation', () => driver.execute(
      `return [...document.querySelectorAll('.stage button')].some((b) => ['Sign in with Microsoft', 'Play'].includes(b.textContent.trim()))
        || document.querySelector('.notice.error')?.textContent || false;`), 90000).catch(async (error) => {
      console.log('page at the failure:', await driver.execute('return document.body.innerText.slice(0, 600);'));
      throw error;
    });
    assert.equal(installed, true);
    root = (await invokeIn(driver, 'install_status', {})).value.root;
  });

  after(async () => {
    await stopLauncher(driver, sandbox);
    world?.stdin.end();
  });

  it('lets a staff player switch vanish', async () => {
    const vanish = path.join(root, 'vozudadezuzud', 'vanish.json');
    mkdirSync(path.dirname(vanish), { recursive: true });
    writeFileSync(vanish, JSON.stringify({ admin: true, enabled: false }));
    await driver.click(await driver.execute(`return document.querySelector('nav.rail button[aria-label="Settings"]');`));
    await clickText(driver, '[role=tab]', 'Advanced');
    const toggle = await until('the vanish switch', () => driver.execute(`return document.querySelector('#sw-vanish');`));
    await driver.click(toggle);
    // The switch turns on with the core's answer, once the file says so.
    await until('vanish on', () => driver.execute(`return document.querySelector('#sw-vanish').checked;`));
    assert.deepEqual(JSON.parse(readFileSync(vanish, 'utf8')), { admin: true, enabled: true });
    await shoot(driver, 'settings-advanced');
  });

  it('opens the checkout of a grade in the browser and waits for the payment', async () => {
    // Unless the desktop's keyring still holds a sign-in of an earlier test.
    if (!(await driver.execute(`return !!document.querySelector('.rail .me.signed');`))) {
      await driver.click(await driver.execute(`return document.querySelector('nav.rail button[aria-label="Settings"]');`));
      await clickText(driver, '[role=tab]', 'Account');
      await clickText(driver, '.set-item button', 'Sign in with Microsoft');
    }
    await until('the player', () => driver.execute(`return !!document.querySelector('.rail .me.signed');`), 60000);
    await driver.click(await driver.execute(`return document.querySelector('nav.rail button[aria-label="Shop"]');`));
    await until('the grades', () => driver.execute(`return !!document.querySelector('.shop-card');`));
    await shoot(driver, 'shop');
    await clickText(driver, '.shop-buy', 'Become Kestrum');
    const waiting = await until('the waiting overlay', () => textOf(driver, '.shop-overlay h2'));
    assert.equal(waiting, 'Waiting for payment confirmation');
    const opened = await until('the checkout in the browser', () => sandbox.browserLog().find((url) => url.includes('/c/pay/')) ?? null);
    assert.match(opened, /^https:\/\/127\.0\.0\.1:\d+\/c\/pay\/cs_test_1$/);
    await clickText(driver, '.shop-overlay button', 'Cancel and pick another grade');
    await until('the overlay to go', () => driver.execute(`return !document.querySelector('.shop-overlay');`));
  });

  it('draws every page at the smallest and a large window size, in both languages', async () => {
    // Home with the news cards and the friends beside it.
    const social = await driver.execute(`return document.querySelector('nav.rail button[aria-pressed]');`);
    await driver.click(await driver.execute(`return document.querySelector('nav.rail button[aria-label="Home"]');`));
    if ((await driver.execute('return arguments[0].getAttribute("aria-pressed");', [social])) !== 'true') await driver.click(social);
    await until('the news and the friends', () => driver.execute(`return !!document.querySelector('.cards .news-big') && !!document.querySelector('.friends .fr');`));
    const rail = (label) => driver.execute(`return document.querySelector('nav.rail button[aria-label="' + arguments[0] + '"]');`, [label]);
    for (const [width, height] of [[980, 620], [1600, 1000]]) {
      await driver.command('POST', '/window/rect', { width, height });
      for (const [lang, labels] of [['en', ['Home', 'Shop', 'Settings', 'Account', 'Read again', 'Mods and licenses', 'Optimize']],
        ['fr', ['Accueil', 'Boutique', 'Paramètres', 'Compte', 'Relire', 'Mods et licences', 'Optimiser']]]) {
        await driver.execute(`localStorage.setItem('orvane-lang', arguments[0]);
          window.dispatchEvent(new StorageEvent('storage', { key: 'orvane-lang', newValue: arguments[0] })); return true;`, [lang]);
        const size = `${lang}-${width}x${height}`;
        for (const [label, page] of [[labels[0], 'home'], [labels[6], 'optimize'], [labels[1], 'shop'], [labels[2], 'settings']]) {
          await until(`the ${label} button`, () => rail(label));
          await driver.click(await rail(label));
          // The optimize page analyses on its first showing: the shot waits for the answer.
          if (page === 'optimize') await until('the optimisation preview', () => driver.execute(`return !!document.querySelector('.opt-ok, .opt-list');`));
          await pageAtRest(driver);
          await shoot(driver, `${page}-${size}`);
        }
        await clickText(driver, '[role=tab]', labels[3]);
        await clickText(driver, '.legal-list button', labels[4]);
        await clickText(driver, '.legal-box button.link', labels[5]);
        await pageAtRest(driver);
        await shoot(driver, `credits-${size}`);
        await driver.execute(`[...document.querySelectorAll('.credits-box button, .legal-box button')].filter((b) => b.classList.contains('primary')).forEach((b) => b.click()); return true;`);
        await until('the dialogs to close', () => driver.execute(`return !document.querySelector('.legal');`));
      }
    }
    await driver.execute(`localStorage.setItem('orvane-lang', 'en');
      window.dispatchEvent(new StorageEvent('storage', { key: 'orvane-lang', newValue: 'en' })); return true;`);
  });
  it('moves the installation to another folder with its progress, then uninstalls it', async () => {
    // Another volume when the machine has one, so that the move copies and reports progress.
    const shm = '/dev/shm';
    const elsewhere = existsSync(shm) && statSync(shm).dev !== statSync(sandbox.root).dev ? path.join(shm, path.basename(sandbox.root)) : path.join(sandbox.root, 'elsewhere');
    mkdirSync(elsewhere, { recursive: true });
    await driver.click(await driver.execute(`return document.querySelector('nav.rail button[aria-label="Settings"]');`));
    await clickText(driver, '[role=tab]', 'Advanced');
    await driver.execute(`
      window.__moveBar = [];
      new MutationObserver(() => {
        const bar = document.querySelector('.move-progress [role=progressbar]');
        if (bar) window.__moveBar.push(Number(bar.getAttribute('aria-valuenow')));
      }).observe(document.body, { subtree: true, childList: true, attributes: true });
      return true;`);
    await clickText(driver, '.set-ctrl button', 'Move');
    await pickInFolderDialog(elsewhere);
    const body = await until('the move confirmation', () => textOf(driver, 'dialog[open] .confirm-body'));
    assert.match(body, new RegExp(`New folder: ${elsewhere}`));
    const sameDisk = body.includes('Same drive');
    await clickText(driver, 'dialog[open] button', 'Move the installation');
    const message = await until('the move message', () => driver.execute(
      `return [...document.querySelectorAll('.set-item [role=status]')].map((el) => el.textContent).find((text) => text.startsWith('Installation moved')) ?? null;`), 60000);
    assert.equal(message, `Installation moved to ${elsewhere}.`);
    assert.equal(await textOf(driver, '.set-ctrl .path'), elsewhere);
    assert.equal(existsSync(path.join(elsewhere, 'mods', 'a.jar')), true);
    assert.equal(existsSync(root), false);
    if (!sameDisk) assert.ok((await driver.execute('return window.__moveBar;')).includes(100), 'the copy showed its progress');

    await clickText(driver, '.danger-row button', 'Delete everything');
    const confirm = await until('the uninstall confirmation', () => driver.execute(
      `return [...document.querySelectorAll('dialog[open] button')].find((b) => b.textContent.trim() === 'Delete everything') ?? null;`));
    assert.equal(await driver.execute('return arguments[0].disabled;', [confirm]), true);
    await driver.click(await driver.execute(`return document.querySelector('dialog[open] .confirm-ack input');`));
    await driver.click(confirm);
    const report = await until('the uninstall report', () => textOf(driver, '.danger-zone [role=status]'), 30000);
    assert.match(report, /^\d+ files removed, 0 player files kept\.$/);
    await clickText(driver, '.danger-row button', 'OK');
    await until('the home page offering an install', () => driver.execute(
      `return [...document.querySelectorAll('.stage button')].some((b) => b.textContent.trim() === 'Install')
        || (document.querySelector('.stage, .settings')?.textContent.slice(0, 300) ?? 'none');`).then((found) => (found === true ? true : (console.log(found), false))));
    assert.equal(existsSync(elsewhere), false);
  });

  it('filters the credits by a search typed with an accent', async () => {
    await driver.click(await driver.execute(`return document.querySelector('nav.rail button[aria-label="Settings"]');`));
    await clickText(driver, '[role=tab]', 'Account');
    await clickText(driver, '.legal-list button', 'Read again');
    await clickText(driver, '.legal-box button.link', 'Mods and licenses');
    const search = await until('the credits search', () => driver.execute(`return document.querySelector('.credits-search');`));
    const total = await textOf(driver, '.credits-head [role=status]');
    await driver.click(search);
    await driver.press(...'ÉCRINS');
    await until('one row', async () => (await textOf(driver, '.credits-head [role=status]'))?.startsWith('1 / '));
    assert.equal(await textOf(driver, '.credits-table tbody .credits-name'), 'Écrins de Valtrek');
    assert.equal(total.split(' / ')[0], total.split(' / ')[1]);
    await shoot(driver, 'credits');
    await clickText(driver, '.credits-box button', 'Close');
    await clickText(driver, '.legal-box button', 'Close');
  });

});
