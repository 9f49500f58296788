import type { Page } from '@playwright/test';
import type { Answer } from '../testing/fakeHost';
import { controlVisibility, expect, host, openLauncher, player, returningAnswers, test } from './fixtures';

const feed = {
  news: [
    { url: 'https://news.orvane-valtrek.fr/saison-8', cover: 'data:image/png;base64,broken', category: 'Saison', date: '2026-10-30', title: 'Saison 8', description: 'Elle arrive.' },
    { url: 'https://orvane-valtrek.fr/old', category: 'Old', date: '2026-01-01', title: 'Old', description: '' },
  ],
  photo: { page: 'http://orvane-valtrek.fr/photo', url: 'data:image/gif;base64,R0lGODlhAQABAAAAACw=', caption: '', author: 'Mira' },
  server: { online: true, players: 12, max: 80 },
};
const friends = [
  { uuid: '00016a00-0000-0000-0000-000000000001', name: 'bea', online: true, server: 'lobby-survie_2' },
  { uuid: 'ffffff00-0000-0000-0000-000000000002', name: 'Cyl', online: true },
  { uuid: '00000000-0000-0000-0000-000000000003', name: 'Dan', online: false },
];
const ready: Record<string, Answer | Answer[]> = {
  ...returningAnswers,
  install_status: { value: { root: '/r', version: '7.2.0', complete: true } },
  login_restore: { value: player },
  operator_domain: { value: 'orvane-valtrek.fr' },
  launcher_feed: { value: feed },
  friends: { value: friends },
  desktop_settings: { value: { close_to_tray: false, notifications: true, social: true, monitor: null, opening_simple: false } },
};

const calls = async (page: Page, name: string) => (await host.calls(page)).filter((call) => call.name === name).map((call) => call.args);

test.describe('news cards', () => {
  test('show the first news, the photo and the server, and open only https links on the operator domain', async ({ page }) => {
    await openLauncher(page, ready);
    const cards = page.locator('.cards');
    await expect(cards.locator('.news-big')).toContainText('Saison · 30 October');
    await expect(cards.locator('.news-big img')).toHaveCount(0);
    await expect(cards.getByRole('img', { name: 'Screenshot by Mira' })).toBeVisible();
    await expect(cards).toContainText('By Mira');
    await expect(cards).toContainText('Online · 12/80 players');
    await cards.locator('.news-big').click();
    await cards.locator('.card-photo').click();
    await expect.poll(() => calls(page, 'plugin:opener|open_url')).toEqual([{ url: 'https://news.orvane-valtrek.fr/saison-8' }]);
  });

  test('fetch again at once in French, and say when the feed is unavailable', async ({ page }) => {
    await openLauncher(page, { ...ready, launcher_feed: { error: 'réseau: hôte injoignable' } });
    await expect(page.locator('.cards')).toContainText('Unavailable right now.');
    await expect(page.locator('.notice')).toHaveCount(0);
    await page.evaluate(() => { window.__fakeHost?.setAnswer('launcher_feed', { value: { news: 'bad', photo: 5, server: null } }); });
    await page.evaluate(() => { localStorage.setItem('orvane-lang', 'fr'); window.dispatchEvent(new StorageEvent('storage', { key: 'orvane-lang', newValue: 'fr' })); });
    await expect(page.locator('.cards')).toContainText('Pas encore d');
    await expect(page.locator('.cards')).toContainText('En veille');
    expect((await calls(page, 'launcher_feed')).map((args) => args.lang)).toEqual(['en', 'fr']);
  });
});

test.describe('friends panel', () => {
  test('groups friends in game and offline, and keeps a collapsed group across a restart', async ({ page }) => {
    await openLauncher(page, ready);
    const panel = page.getByRole('complementary', { name: 'Friends' });
    await expect(panel.locator('.grp')).toHaveText(['In game · 2', 'Offline · 1']);
    await expect(panel.locator('#grp-on .fr')).toHaveText([/bea\s*Playing · Lobby survie 2/, /Cyl\s*Offline/]);
    await expect(panel.locator('.fr.dim')).toHaveText(/Dan/);
    // hsl(0x00016a mod 360 = 2, 35 %, 38 %)
    await expect(panel.locator('.av').first()).toHaveCSS('background-color', 'rgb(131, 65, 63)');
    await panel.getByRole('button', { name: 'Offline · 1' }).click();
    await expect(panel.locator('#grp-off')).toBeHidden();
    await page.reload();
    await expect(page.locator('#grp-off')).toBeHidden();
    await expect(page.locator('#grp-on')).toBeVisible();
    await page.evaluate(() => { localStorage.setItem('orvane-friends-collapsed', '{oops'); });
    await page.reload();
    await expect(page.locator('#grp-off')).toBeVisible();
  });

  test('shows the empty, loading and no-connection states, never the command text', async ({ page }) => {
    await openLauncher(page, { ...ready, friends: [{ error: 'session expirée, réessayez' }, { value: [] }] });
    const panel = page.getByRole('complementary', { name: 'Friends' });
    await expect(panel).toContainText("Can't connect");
    await expect(page.getByText('session expirée')).toHaveCount(0);
    await panel.getByRole('button', { name: 'Refresh the friend list' }).click();
    await expect(panel).toContainText('No friends yet');
  });

  test('polls every minute only while the page is visible, and stops when the panel goes', async ({ page }) => {
    await page.clock.install();
    const setVisibility = await controlVisibility(page);
    await openLauncher(page, ready);
    await expect(page.locator('.fr')).toHaveCount(3);
    const count = async () => (await calls(page, 'friends')).length;
    expect(await count()).toBe(1);
    await page.clock.runFor(60_000);
    await expect.poll(count).toBe(2);
    await setVisibility('hidden');
    await page.clock.runFor(180_000);
    expect(await count()).toBe(2);
    await setVisibility('visible');
    await page.clock.runFor(60_000);
    await expect.poll(count).toBe(3);
    await page.getByRole('button', { name: 'Friends', exact: true }).click();
    await expect(page.locator('.social')).toHaveCount(0);
    await page.clock.runFor(180_000);
    expect(await count()).toBe(3);
  });
});
