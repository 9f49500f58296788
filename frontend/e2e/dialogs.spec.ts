import type { Locator, Page } from '@playwright/test';
import { expect, freshAnswers, host, openLauncher, returningAnswers, test } from './fixtures';

const inside = (dialog: Locator) => dialog.evaluate((el) => el.contains(document.activeElement));

// Tab and Shift+Tab go all the way round and more: the focus never leaves `dialog`.
async function expectTabStaysIn(page: Page, dialog: Locator) {
  const stops = await dialog.evaluate((el) => el.querySelectorAll('button, input, [tabindex="0"]').length);
  for (const key of ['Tab', 'Shift+Tab']) {
    for (let i = 0; i <= stops + 1; i++) {
      await page.keyboard.press(key);
      expect(await inside(dialog), `${key} ${String(i + 1)}`).toBe(true);
    }
  }
}

async function openReadAgain(page: Page) {
  await openLauncher(page, returningAnswers);
  await page.getByRole('navigation').getByRole('button', { name: 'Settings', exact: true }).click();
  await page.getByRole('tab', { name: 'Account' }).click();
  const reread = page.locator('.legal-list button').first();
  await reread.click();
  return reread;
}

test.describe('legal documents read again and credits', () => {
  test('are modal: the keyboard stays inside, Escape closes each in turn, the focus goes back where it was', async ({ page }) => {
    const reread = await openReadAgain(page);
    const legal = page.getByRole('dialog', { name: 'Legal documents' });
    await expect(legal).toBeVisible();
    expect(await legal.evaluate((el) => el.matches(':modal'))).toBe(true);
    expect(await inside(legal)).toBe(true);
    await expectTabStaysIn(page, legal);

    const link = legal.getByRole('button', { name: 'Mods and licenses' });
    await link.click();
    const credits = page.getByRole('dialog', { name: 'Mods and licenses' });
    const search = credits.getByRole('searchbox');
    await expect(search).toBeFocused();
    expect(await credits.evaluate((el) => el.matches(':modal'))).toBe(true);
    await expectTabStaysIn(page, credits);
    // Escape closes the credits even from a search that holds text.
    await search.fill('sodium');
    await search.focus();
    await page.keyboard.press('Escape');
    await expect(credits).toHaveCount(0);
    await expect(legal).toBeVisible();
    await expect(link).toBeFocused();

    await page.keyboard.press('Escape');
    await expect(legal).toHaveCount(0);
    await expect(reread).toBeFocused();
  });

  test('the credits over the documents to accept close on Escape; the documents stay', async ({ page }) => {
    await openLauncher(page, freshAnswers);
    const legal = page.getByRole('dialog', { name: 'Before you start' });
    const link = legal.getByRole('button', { name: 'Mods and licenses' });
    await link.click();
    const credits = page.getByRole('dialog', { name: 'Mods and licenses' });
    await expect(credits.getByRole('searchbox')).toBeFocused();
    await expectTabStaysIn(page, credits);
    await page.keyboard.press('Escape');
    await expect(credits).toHaveCount(0);
    await expect(link).toBeFocused();
    // The player may not close the documents to accept: only accept or decline.
    await page.keyboard.press('Escape');
    await expect(legal).toBeVisible();
  });
});

// The colour of the surface as drawn: its alpha, and whether a live backdrop blur stands in
// for the rest (a web view drawn without acceleration draws none).
const surface = (locator: Locator) => locator.evaluate((el) => {
  const style = getComputedStyle(el);
  const alpha = /rgba\([^)]*,\s*([\d.]+)\)/.exec(style.backgroundColor)?.[1];
  return { alpha: alpha === undefined ? 1 : Number(alpha), blur: style.backdropFilter };
});
const opaque = { alpha: 1, blur: 'none' };

test.describe('dialog surfaces', () => {
  test('hide the page under them, with no live blur to stand in', async ({ page }) => {
    await openReadAgain(page);
    await expect.poll(() => surface(page.locator('.legal-box').first())).toEqual(opaque);
    await page.getByRole('button', { name: 'Mods and licenses' }).click();
    await expect.poll(() => surface(page.locator('.credits-box'))).toEqual(opaque);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await host.emit(page, 'game-crashed', { code: 1, report: null, summary: [] });
    await expect.poll(() => surface(page.locator('dialog.crash'))).toEqual(opaque);
    // Every other panel draws no live blur either.
    for (const panel of await page.locator('.glass').all()) expect((await surface(panel)).blur).toBe('none');
  });

  test('the statistics question hides the picture under it', async ({ page }) => {
    await openLauncher(page, { ...returningAnswers, telemetry_settings: { value: { telemetry: false, install_id: 'i', asked: false, scope: '' } } });
    await expect.poll(() => surface(page.locator('.tele-box'))).toEqual(opaque);
  });
});
