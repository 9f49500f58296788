import { callsOf, expect, host, openLauncher, player, returningAnswers, test } from './fixtures';
import type { Page } from '@playwright/test';
import type { Answer } from '../testing/fakeHost';

const installedAnswers: Record<string, Answer | Answer[]> = {
  ...returningAnswers,
  install_status: { value: { root: '/games/Orvane Valtrek', version: '7.2.0', complete: true } },
  login_restore: { value: player },
  system_profile: { value: { total_ram_mb: 16384, available_ram_mb: 6000, cpu_cores: 8, cpu_brand: '  Test CPU 9000  ', tier: 'medium' } },
  recommended_ram: { value: 6144 },
};

const twoRules = {
  tier: 'low',
  applied: [
    { id: 'view', reason: 'Shorter view distance', applies_up_to: 'low', action: { type: 'set_option', file: 'options.txt', key: 'renderDistance', value: '8' } },
    { id: 'shaders', reason: 'Shaders off', applies_up_to: 'medium', action: { type: 'disable_mod', mod_id: 'shaders' } },
  ],
};

async function openOptimize(page: Page, answers: Record<string, Answer | Answer[]>, languages?: string[]) {
  await openLauncher(page, { ...installedAnswers, ...answers }, languages);
  await page.getByRole('button', { name: languages === undefined ? 'Optimize' : 'Optimiser', exact: true }).click();
}

const cards = (page: Page) => page.locator('.hw-grid .hw');
const changes = (page: Page) => page.locator('.opt-card').filter({ has: page.getByRole('heading', { level: 2 }) });

test.describe('optimize page', () => {
  test('analyses once when first opened, lists the proposed changes, and analyses again only on its button', async ({ page }) => {
    await openOptimize(page, { preview_optimization: [{ value: twoRules }, { pending: true }] });
    await expect(page.getByRole('region', { name: 'Optimize' })).toBeVisible();
    // The preview's class wins over the measured one.
    await expect(cards(page).nth(0).locator('.tier')).toHaveText('Modest');
    await expect(cards(page).nth(0).locator('.tier')).toHaveClass(/tier-low/);
    await expect(cards(page).nth(1)).toContainText('16.0 GB');
    await expect(cards(page).nth(1)).toContainText('5.9 GB free right now');
    await expect(cards(page).nth(2)).toContainText('8 cores');
    await expect(cards(page).nth(2).locator('.hw-brand')).toHaveText('Test CPU 9000');
    await expect(cards(page).nth(2).locator('.hw-brand')).toHaveAttribute('title', 'Test CPU 9000');
    await expect(changes(page).locator('.opt-list li')).toHaveText([/Shorter view distance\s*Proposed/, /Shaders off\s*Proposed/]);
    await expect(changes(page)).toContainText('Applying these changes comes in a later version.');

    // Leaving and coming back keeps the plan and asks nothing.
    await page.getByRole('button', { name: 'Home', exact: true }).click();
    await page.getByRole('button', { name: 'Optimize', exact: true }).click();
    await expect(changes(page).locator('.opt-list li')).toHaveCount(2);
    expect(await callsOf(page, 'preview_optimization')).toHaveLength(1);

    // The button asks again; while it runs it reads so and cannot be pressed twice.
    await page.getByRole('button', { name: 'Analyze again' }).click();
    const running = page.getByRole('button', { name: 'Analyzing…' });
    await expect(running).toBeDisabled();
    await expect(running.locator('svg')).toHaveClass(/spin/);
    expect(await host.settle(page, 'preview_optimization', { value: { tier: 'high', applied: [] } })).toBe(true);
    await expect(changes(page).locator('.opt-ok')).toContainText('Nothing to change');
    await expect(changes(page)).not.toContainText('Applying these changes');
    await expect(cards(page).nth(0).locator('.tier')).toHaveText('High-end');
    expect(await callsOf(page, 'preview_optimization')).toHaveLength(2);
  });

  test('coming back while the first analysis runs asks nothing more, and its answer still lands', async ({ page }) => {
    await openOptimize(page, { preview_optimization: { pending: true } });
    await expect(changes(page)).toContainText('Analyzing…');
    await page.getByRole('button', { name: 'Home', exact: true }).click();
    await page.getByRole('button', { name: 'Optimize', exact: true }).click();
    expect(await host.settle(page, 'preview_optimization', { value: twoRules })).toBe(true);
    await expect(changes(page).locator('.opt-list li')).toHaveCount(2);
    expect(await callsOf(page, 'preview_optimization')).toHaveLength(1);
  });

  test('the memory slider is the one the game starts with, with its reset and its warning', async ({ page }) => {
    await openOptimize(page, { preview_optimization: { value: { tier: 'medium', applied: [] } }, launch_game: { value: null } });
    const slider = page.locator('#opt-ram');
    const reset = page.getByRole('button', { name: 'Back to recommended' });
    const warning = page.getByText('More than recommended', { exact: false });
    await expect(slider).toHaveValue('6144');
    await expect(page.getByText('Recommended for your PC: 6.0 GB.', { exact: false })).toBeVisible();
    await expect(reset).toBeDisabled();
    await expect(warning).toHaveCount(0);

    await slider.focus();
    await page.keyboard.press('ArrowRight');
    await expect(slider).toHaveValue('6656');
    await expect(page.locator('.opt-card label[for=opt-ram] + b')).toHaveText('6.5 GB');
    await expect(warning).toBeVisible();
    await reset.click();
    await expect(slider).toHaveValue('6144');
    await expect(warning).toHaveCount(0);

    await slider.focus();
    await page.keyboard.press('ArrowLeft');
    await page.getByRole('button', { name: 'Home', exact: true }).click();
    await page.getByRole('button', { name: 'Play', exact: true }).click();
    await expect.poll(() => callsOf(page, 'launch_game')).toEqual([{ ramMb: 5632 }]);
  });

  test('a failed analysis shows the core text and keeps the plan it had', async ({ page }) => {
    await openOptimize(page, {
      preview_optimization: [{ error: 'réseau: hôte injoignable' }, { value: twoRules }, { error: 'manifeste: signature invalide' }],
    });
    await expect(page.getByRole('alert')).toHaveText('réseau: hôte injoignable');
    await expect(changes(page)).toContainText('Not analyzed yet.');
    // Without a plan the measured class shows.
    await expect(cards(page).nth(0).locator('.tier')).toHaveText('Decent');
    // The notice lies over the page's head: the player closes it, then asks again.
    await page.getByRole('alert').getByRole('button', { name: 'Close' }).click();
    await page.getByRole('button', { name: 'Analyze again' }).click();
    await expect(changes(page).locator('.opt-list li')).toHaveCount(2);
    await expect(page.getByRole('alert')).toHaveCount(0);
    await page.getByRole('button', { name: 'Analyze again' }).click();
    await expect(page.getByRole('alert')).toHaveText('manifeste: signature invalide');
    await expect(changes(page).locator('.opt-list li')).toHaveCount(2);
  });

  test('malformed figures and plans read as missing, in French too, and never blank the page', async ({ page }) => {
    await openOptimize(page, {
      system_profile: { value: { total_ram_mb: 'beaucoup', available_ram_mb: null, cpu_cores: null, cpu_brand: 42, tier: 'ultra' } },
      preview_optimization: { value: { tier: 5, applied: 'tout' } },
    }, ['fr-FR']);
    const region = page.getByRole('region', { name: 'Optimiser' });
    await expect(region).toBeVisible();
    for (const index of [0, 1, 2]) await expect(cards(page).nth(index).locator('b')).toHaveText('—');
    await expect(cards(page).nth(1)).not.toContainText('libres');
    await expect(cards(page).nth(2).locator('.hw-brand')).toHaveCount(0);
    await expect(changes(page).locator('.opt-ok')).toContainText('Rien à changer');
    await expect(page.locator('.view-failed')).toHaveCount(0);
    // Without a total the slider keeps a top of its own.
    await expect(page.locator('#opt-ram')).toHaveAttribute('max', '12288');
  });

  test('writes each memory figure the same way on home, optimize and settings', async ({ page }) => {
    await openOptimize(page, {
      system_profile: { value: { total_ram_mb: 24064, available_ram_mb: 6000, cpu_cores: 8, cpu_brand: 'CPU', tier: 'high' } },
      recommended_ram: { value: 10240 },
      preview_optimization: { value: twoRules },
    });
    await expect(cards(page).nth(1).locator('b')).toHaveText('23.5 GB');
    await expect(page.locator('.opt-card label[for=opt-ram] + b')).toHaveText('10.0 GB');
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    await page.getByRole('tab', { name: 'Game' }).click();
    const game = page.getByRole('tabpanel');
    await expect(game).toContainText('Memory for the game: 10.0 GB');
    await expect(game).toContainText('Your PC: 23.5 GB of RAM, 8 cores.');
    // Statistics are on the General tab: the Advanced tab's introduction does not send the player there.
    await page.getByRole('tab', { name: 'Advanced' }).click();
    await expect(page.locator('.page')).not.toContainText('Statistics');
  });

  test('is closed from the rail until the installation is complete', async ({ page }) => {
    await openLauncher(page, { ...installedAnswers, install_status: { value: { root: '/g', version: '7.2.0', complete: false } } });
    await expect(page.getByRole('button', { name: 'Optimize', exact: true })).toBeDisabled();
    expect(await callsOf(page, 'preview_optimization')).toHaveLength(0);
  });
});
