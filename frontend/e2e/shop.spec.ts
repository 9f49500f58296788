import type { Page } from '@playwright/test';
import type { Answer } from '../testing/fakeHost';
import { controlVisibility, expect, host, openLauncher, player, returningAnswers, test } from './fixtures';

const catalog = {
  season: { id: 8, ends_at: 1_798_675_200 },
  currency: 'eur',
  open: true,
  items: [
    { id: 's8-kestrum', grade: 'kestrum', price: 500, available: true },
    { id: 's8-baldrune', grade: 'baldrune', price: 900, available: true },
    { id: 's8-ulmet', grade: 'ulmet', price: 1500, available: true },
  ],
};
const owns = (...items: [string, string][]) => ({ value: { grades: items.map(([item, grade]) => ({ item, grade, season: 8, expires_at: 1_798_675_200 })) } });
const signedIn: Record<string, Answer | Answer[]> = {
  ...returningAnswers,
  login_restore: { value: player },
  operator_domain: { value: 'orvane-valtrek.fr' },
  shop_catalog: { value: catalog },
  shop_grades: owns(),
};

async function openShop(page: Page, answers: Record<string, Answer | Answer[]>) {
  await openLauncher(page, { ...signedIn, ...answers });
  await page.getByRole('button', { name: 'Shop', exact: true }).click();
}
const card = (page: Page, name: string) => page.getByRole('article', { name });
const calls = async (page: Page, name: string) => (await host.calls(page)).filter((call) => call.name === name).map((call) => call.args);

test.describe('shop page', () => {
  test('prices the upgrade from the grade owned this season', async ({ page }) => {
    await openShop(page, { shop_grades: owns(['s8-kestrum', 'kestrum']) });
    await expect(page.locator('.shop-season')).toHaveText('Season 8 · until 31 December 2026');
    await expect(card(page, 'Kestrum')).toContainText('Active until 31 December 2026');
    const baldrune = card(page, 'Baldrune');
    await expect(baldrune.locator('.shop-price b')).toHaveText('€4.00');
    await expect(baldrune.locator('s')).toHaveText('€9.00');
    await expect(baldrune.locator('s')).toHaveAttribute('aria-label', 'Regular price: €9.00');
    await expect(baldrune).toContainText('−€5.00 already paid');
    await expect(baldrune).toContainText('Everything in Kestrum');
    await expect(baldrune).toContainText('Profile banners: 4');
    await expect(card(page, 'Ulmet').locator('.shop-price b')).toHaveText('€10.00');
    await expect(card(page, 'Ulmet')).toHaveClass(/featured/);
    await expect(card(page, 'Ulmet')).toContainText('Interface colours: 4');
    await expect(card(page, 'Ulmet').locator('.preview, .name-tag')).toHaveText('Alex');
    // The banners come from the built files, the badges from inside the script.
    await expect.poll(() => card(page, 'Ulmet').locator('.shop-banner img').evaluate((img: HTMLImageElement) => [img.naturalWidth, img.naturalHeight])).toEqual([640, 160]);
    expect(await card(page, 'Ulmet').locator('.shop-badge').first().getAttribute('src')).toMatch(/^data:image\/png;base64,/);
  });

  test('without a player: the sign-in line, no grades asked, every button disabled', async ({ page }) => {
    await openShop(page, { login_restore: { value: null } });
    await expect(page.getByText('Sign in with your Microsoft account to buy a grade.')).toBeVisible();
    await expect(page.locator('.shop-buy')).toHaveCount(3);
    for (const button of await page.locator('.shop-buy').all()) await expect(button).toBeDisabled();
    await expect(page.locator('.name-tag').first()).toHaveText('YourName');
    expect(await calls(page, 'shop_grades')).toEqual([]);
  });

  test('a closed shop keeps its head, side box and trust list; errors show as the core gave them', async ({ page }) => {
    await openShop(page, { shop_catalog: [{ value: { ...catalog, open: false } }, { error: 'réseau: délai dépassé' }] });
    await expect(page.getByText('The shop is closed for now.')).toBeVisible();
    await expect(page.locator('.shop-grid')).toHaveCount(0);
    await expect(page.locator('.shop-trust li')).toHaveCount(3);
    await page.getByRole('button', { name: 'See the website shop' }).click();
    await expect.poll(() => calls(page, 'plugin:opener|open_url')).toEqual([{ url: 'https://orvane-valtrek.fr/boutique' }]);
    await page.getByRole('button', { name: 'Refresh' }).click();
    await expect(page.getByRole('alert')).toHaveText('réseau: délai dépassé');
  });

  test('a refused purchase shows the core text and awaits nothing', async ({ page }) => {
    await openShop(page, { shop_buy: { error: 'page de paiement inattendue, achat annulé' } });
    await card(page, 'Ulmet').getByRole('button', { name: 'Become Ulmet' }).click();
    await expect(page.getByRole('alert')).toHaveText('page de paiement inattendue, achat annulé');
    await expect(page.locator('.shop-overlay')).toHaveCount(0);
    await expect(card(page, 'Ulmet').getByRole('button', { name: 'Become Ulmet' })).toBeEnabled();
  });

  test('watches the payment every 5 s until the grade arrives, then says so', async ({ page }) => {
    await page.clock.install();
    await openShop(page, { shop_buy: { value: null }, shop_grades: [owns(), owns(), owns(['s8-baldrune', 'baldrune'])] });
    await card(page, 'Baldrune').getByRole('button', { name: 'Become Baldrune' }).click();
    const waiting = page.getByRole('dialog', { name: 'Waiting for payment confirmation' });
    await expect(waiting).toContainText('Baldrune grade · €9.00');
    await expect(waiting.getByRole('button', { name: 'Cancel and pick another grade' })).toBeFocused();
    expect(await calls(page, 'shop_buy')).toEqual([{ item: 's8-baldrune' }]);
    for (const button of await page.locator('.shop-buy').all()) await expect(button).toBeDisabled();
    await page.clock.runFor(5000);
    await expect.poll(async () => (await calls(page, 'shop_grades')).length).toBe(2);
    await expect(waiting).toBeVisible();
    await page.clock.runFor(5000);
    const done = page.getByRole('dialog', { name: 'Payment confirmed!' });
    await expect(done).toContainText('You are now Baldrune, in game too.');
    await expect(card(page, 'Baldrune')).toContainText('Active until');
    await page.keyboard.press('Escape');
    await expect(done).toHaveCount(0);
    await page.clock.runFor(60_000);
    expect((await calls(page, 'shop_grades')).length).toBe(3);
  });

  test('gives up after 60 checks, counts no check while hidden, and Escape cancels the wait', async ({ page }) => {
    await page.clock.install();
    const setVisibility = await controlVisibility(page);
    await openShop(page, { shop_buy: { value: null }, shop_grades: [owns(), { error: 'réseau: hôte injoignable' }, owns()] });
    const checks = async () => (await calls(page, 'shop_grades')).length - 1;
    await card(page, 'Kestrum').getByRole('button', { name: 'Become Kestrum' }).click();
    const waiting = page.getByRole('dialog', { name: 'Waiting for payment confirmation' });
    await expect(waiting).toBeVisible();
    await setVisibility('hidden');
    await page.clock.runFor(50_000);
    expect(await checks()).toBe(0);
    await setVisibility('visible');
    await page.clock.runFor(59 * 5000);
    await expect.poll(checks).toBe(59);
    await expect(waiting).toBeVisible();
    await page.clock.runFor(5000);
    await expect(waiting).toHaveCount(0);
    await page.clock.runFor(60_000);
    expect(await checks()).toBe(60);
    await expect(page.getByRole('alert')).toHaveCount(0);

    await card(page, 'Kestrum').getByRole('button', { name: 'Become Kestrum' }).click();
    await expect(waiting).toBeVisible();
    // The overlay takes the keyboard once drawn: its Cancel button has the focus.
    await expect(waiting.getByRole('button')).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(waiting).toHaveCount(0);
    await page.clock.runFor(60_000);
    expect(await checks()).toBe(60);
  });
});

test.describe('shop at the smallest window', () => {
  test.use({ viewport: { width: 980, height: 620 } });
  const lone = { value: { ...catalog, items: [{ id: 's8-kestrum', grade: 'kestrum', price: 500, available: true }] } };
  for (const [languages, shop, buy, signIn] of [
    [['en-US'], 'Shop', 'Become Kestrum', 'Sign in with Microsoft'],
    [['fr-FR'], 'Boutique', 'Devenir Kestrum', 'Se connecter avec Microsoft'],
  ] as const) {
    test(`a lone grade shows its button unscrolled, without "Most complete"; signed out, the sign-in is offered (${languages[0]})`, async ({ page }) => {
      for (const restored of [player, null]) {
        await openLauncher(page, { ...signedIn, login_restore: { value: restored }, shop_catalog: lone, login_begin: { pending: true } }, [...languages]);
        await page.getByRole('navigation').getByRole('button', { name: shop, exact: true }).click();
        await expect(page.getByRole('button', { name: buy })).toBeInViewport({ ratio: 1 });
        await expect(page.locator('.shop-card')).not.toHaveClass(/featured/);
        await expect(page.locator('.ribbon')).toHaveCount(0);
      }
      const login = page.locator('.shop-login').getByRole('button', { name: signIn });
      await expect(login).toBeInViewport({ ratio: 1 });
      await login.click();
      await expect.poll(() => calls(page, 'login_begin')).toHaveLength(1);
      await expect(page.locator('.login-box')).toBeVisible();
    });
  }
});
