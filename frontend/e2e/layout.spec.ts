import type { Locator, Page } from '@playwright/test';
import type { Answer } from '../testing/fakeHost';
import { expect, host, openLauncher, openTool, player, returningAnswers, test } from './fixtures';

// Past the gates, installed, signed in, with a launcher update offered.
const offered: Record<string, Answer | Answer[]> = {
  ...returningAnswers,
  install_status: { value: { root: '/games/Orvane Valtrek', version: '7.2.0', complete: true } },
  login_restore: { value: player },
  'plugin:updater|check': { value: { id: 1, version: '9.0.0' } },
  preview_optimization: { value: { tier: 'high', applied: [] } },
  operator_domain: { value: 'orvane-valtrek.fr' },
  shop_catalog: { value: { currency: 'eur', open: true, items: [{ id: 'k', grade: 'kestrum', price: 499, available: true }] } },
  shop_grades: { value: { grades: [] } },
};

const rect = (locator: Locator) => locator.evaluate((el) => {
  const { top, bottom, left, right } = el.getBoundingClientRect();
  return { top, bottom, left, right };
});

// The element the pointer meets at the middle of `locator` is that element or inside it.
const reachable = (locator: Locator) => locator.evaluate((el) => {
  const { left, top, width, height } = el.getBoundingClientRect();
  const hit = document.elementFromPoint(left + width / 2, top + height / 2);
  return hit !== null && el.contains(hit);
});

// The notices sit above the page's scrolling pane: nothing of the page, scrolled or not,
// lies under them, and the page's heading and buttons take the pointer.
async function expectNoticesAbovePage(page: Page, heading: Locator, buttons: Locator[] = []) {
  const notices = await rect(page.locator('.notices'));
  const pane = await rect(page.locator('.content > .page, .content > .stage'));
  expect(pane.top).toBeGreaterThanOrEqual(notices.bottom);
  expect((await rect(heading)).top).toBeGreaterThanOrEqual(notices.bottom);
  expect(await reachable(heading)).toBe(true);
  for (const button of buttons) expect(await reachable(button)).toBe(true);
}

test.describe('notice area', () => {
  for (const [width, height] of [[980, 620], [1600, 1000]] as const) {
    for (const [languages, names] of [
      [['en-US'], { home: 'Home', optimize: 'Optimize', shop: 'Shop', settings: 'Settings', again: 'Analyze again' }],
      [['fr-FR'], { home: 'Accueil', optimize: 'Optimiser', shop: 'Boutique', settings: 'Paramètres', again: 'Analyser à nouveau' }],
    ] as const) {
      test(`leaves every page heading and button free at ${String(width)}×${String(height)} in ${languages[0]}`, async ({ page }) => {
        await page.setViewportSize({ width, height });
        await openLauncher(page, offered, [...languages]);
        const update = page.locator('.notice.update');
        await expect(update).toContainText('9.0.0');
        const rail = (name: string) => page.getByRole('navigation').getByRole('button', { name, exact: true });

        await expectNoticesAbovePage(page, page.locator('.hero h1'), [page.locator('.stage button.primary')]);
        await rail(names.optimize).click();
        const again = page.getByRole('button', { name: names.again });
        await expect(again).toBeEnabled();
        await expectNoticesAbovePage(page, page.locator('.page > .opt-head h1'), [again, update.getByRole('button')]);
        await rail(names.shop).click();
        await expect(page.locator('.shop-card')).toBeVisible();
        await expectNoticesAbovePage(page, page.locator('.shop-head h1'));
        await rail(names.settings).click();
        await expectNoticesAbovePage(page, page.locator('.page > h1'));
      });
    }
  }

  test('keeps the settings heading clear of an error, and scrolled content stays below the notices', async ({ page }) => {
    await page.setViewportSize({ width: 980, height: 620 });
    await openLauncher(page, { ...offered, 'plugin:updater|download_and_install': { error: 'réseau: hôte injoignable' } });
    await page.getByRole('navigation').getByRole('button', { name: 'Settings', exact: true }).click();
    await page.locator('.notice.update').getByRole('button').click();
    await expect(page.locator('.notice.error')).toContainText('Update failed: réseau: hôte injoignable');
    const heading = page.locator('.page > h1');
    await expectNoticesAbovePage(page, heading);
    const pane = page.locator('.content > .page');
    await pane.evaluate((el) => { el.scrollTop = el.scrollHeight; });
    expect(await pane.evaluate((el) => el.scrollTop)).toBeGreaterThan(0);
    const notices = await rect(page.locator('.notices'));
    expect((await rect(pane)).top).toBeGreaterThanOrEqual(notices.bottom);
    // The notice closes; the page takes the room back.
    await page.locator('.notice.error').getByRole('button', { name: 'Close' }).click();
    await expect(page.locator('.notice.error')).toHaveCount(0);
    expect((await rect(pane)).top).toBeLessThan(notices.bottom);
    expect(await host.violations(page)).toEqual([]);
  });
});

test.describe('statistics question', () => {
  for (const [width, height] of [[980, 620], [1600, 1000]] as const) {
    test(`its card takes the height of its contents at ${String(width)}×${String(height)}`, async ({ page }) => {
      await page.setViewportSize({ width, height });
      await openLauncher(page, { ...returningAnswers, telemetry_settings: { value: { telemetry: false, install_id: 'i', asked: false, scope: '' } } });
      const box = page.locator('.tele-box');
      await expect(box.getByRole('button', { name: 'No thanks' })).toBeVisible();
      // What is left between the last row and the card's own padding.
      const empty = await box.evaluate((el) => {
        const style = getComputedStyle(el);
        const last = el.lastElementChild?.getBoundingClientRect().bottom ?? 0;
        return el.getBoundingClientRect().bottom - parseFloat(style.paddingBottom) - parseFloat(style.borderBottomWidth) - last;
      });
      expect(empty).toBeLessThan(1);
    });
  }
});

// The number of lines the text of `locator` takes.
const lines = (locator: Locator) => locator.evaluate((el) => {
  const range = document.createRange();
  range.selectNodeContents(el);
  return new Set([...range.getClientRects()].map((line) => Math.round(line.top))).size;
});

test.describe('tool window headers', () => {
  // Each window at its smallest width: the optimization window has one size, the chat window
  // a minimum width.
  for (const [view, width, message] of [['optimization', 380, { t: 'optimization' }], ['chat', 340, { t: 'chat', available: false }]] as const) {
    for (const languages of [['en-US'], ['fr-FR']] as const) {
      test(`fit on one line each in the ${view} window at ${String(width)} px in ${languages[0]}`, async ({ page }) => {
        await page.setViewportSize({ width, height: 620 });
        for (const answers of [{}, { game_launched: { value: true } }, { bridge_state: { value: message } }]) {
          await openTool(page, view, answers, [...languages]);
          const head = page.locator('.live-head');
          await expect(head.locator('.live-status')).toHaveClass(/is-/);
          await expect(head.getByRole('heading', { level: 1 })).toBeVisible();
          expect(await lines(head.getByRole('heading', { level: 1 }))).toBe(1);
          expect(await lines(head.locator('.live-status'))).toBe(1);
          const title = await rect(head.locator('.live-status'));
          const heading = await rect(head.getByRole('heading', { level: 1 }));
          const buttons = await rect(head.getByRole('button').first());
          const close = await rect(head.getByRole('button').last());
          expect(Math.max(title.right, heading.right)).toBeLessThanOrEqual(buttons.left);
          expect(close.right).toBeLessThanOrEqual(width);
          expect(await head.evaluate((el) => el.scrollWidth <= el.clientWidth)).toBe(true);
        }
      });
    }
  }
});

// Whether the focused element shows its focus ring whole: an outline of at least 2 px that no
// edge of the window or of a clipping ancestor cuts, on an element nothing lies over. Says
// which element fails, and how.
const ringShown = (page: Page) => page.evaluate(() => {
  const el = document.activeElement;
  if (!(el instanceof HTMLElement) || el === document.body) return 'ok: none';
  const label = `${el.tagName.toLowerCase()}.${el.className} "${(el.getAttribute('aria-label') ?? el.textContent).trim().slice(0, 24)}"`;
  const style = getComputedStyle(el);
  const width = parseFloat(style.outlineWidth);
  if (!el.matches(':focus-visible') || style.outlineStyle === 'none' || width < 2) return `${label}: no ring`;
  const reach = Math.max(0, parseFloat(style.outlineOffset) + width);
  const r = el.getBoundingClientRect();
  const ring = { left: r.left - reach, top: r.top - reach, right: r.right + reach, bottom: r.bottom + reach };
  const clips = [{ left: 0, top: 0, right: innerWidth, bottom: innerHeight, name: 'the window' }];
  for (let up = el.parentElement; up !== null; up = up.parentElement) {
    const s = getComputedStyle(up);
    if (s.overflowX !== 'visible' || s.overflowY !== 'visible') {
      const b = up.getBoundingClientRect();
      clips.push({ left: b.left, top: b.top, right: b.right, bottom: b.bottom, name: up.className });
    }
  }
  const cut = clips.find((c) => ring.left < c.left || ring.top < c.top || ring.right > c.right || ring.bottom > c.bottom);
  if (cut !== undefined) return `${label}: ring cut by ${cut.name}`;
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  return hit !== null && el.contains(hit) ? 'ok' : `${label}: covered by ${hit?.className ?? 'nothing'}`;
});

// Tabs once round the window's stops from its top, then back with Shift+Tab; each shows its
// ring whole and uncovered.
async function expectEveryRingShown(page: Page) {
  for (const key of ['Tab', 'Shift+Tab']) {
    await page.locator('.titlebar-brand').click();
    const seen: string[] = [];
    for (let i = 0; i < 40; i++) {
      await page.keyboard.press(key);
      const shown = await ringShown(page);
      // Backwards from the top, the first step leaves the page.
      if (shown === 'ok: none' && seen.length > 0) break;
      if (shown !== 'ok: none') seen.push(shown);
    }
    expect(seen.length).toBeGreaterThan(3);
    expect(seen.filter((line) => line !== 'ok'), key).toEqual([]);
  }
}

test.describe('focus rings', () => {
  for (const [width, height] of [[980, 620], [1600, 1000]] as const) {
    test(`show whole on every stop of the home page at ${String(width)}×${String(height)}`, async ({ page }) => {
      await page.setViewportSize({ width, height });
      // A new player with the install options open, then a player ready to play with the
      // news and the friends, and an update offered.
      await openLauncher(page, returningAnswers);
      await page.getByRole('button', { name: 'Options' }).click();
      await expectEveryRingShown(page);
      await openLauncher(page, {
        ...offered,
        launcher_feed: { value: { news: [{ url: 'https://orvane-valtrek.fr/n', cover: '', category: 'News', date: '2026-10-30', title: 'Season 8', description: 'Soon.' }], server: { online: true, players: 1, max: 80 } } },
        friends: { value: [{ uuid: '00016a00-0000-0000-0000-000000000001', name: 'bea', online: true }] },
        desktop_settings: { value: { close_to_tray: false, notifications: true, social: true, monitor: null, opening_simple: false } },
      });
      await expect(page.locator('.friends .fr')).toBeVisible();
      await expectEveryRingShown(page);
    });
  }
});
