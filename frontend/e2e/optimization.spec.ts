import type { Page } from '@playwright/test';
import { callsOf, expect, host, openTool, test } from './fixtures';

const game = {
  t: 'optimization',
  measured: true,
  fps: 72,
  target: 60,
  low: 41,
  cpu: 'Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz',
  gpu: 'NVIDIA GeForce RTX 3070',
  ramMb: 16000,
  inWorld: true,
  enabled: true,
  tier: 'HIGH',
  choice: 'MEDIUM',
  detected: 'HIGH',
  shaders: true,
  farView: false,
  render: 8,
  renderChosen: 12,
  level: 2,
  maxLevel: 12,
  steps: ['RD_4', 'DH_OFF'],
  bottleneck: 'gpu',
  situation: 'normal',
};

async function push(page: Page, message: unknown) {
  await expect.poll(() => page.evaluate(() => window.__fakeHost?.listening('bridge-optimization'))).toBe(1);
  await host.emit(page, 'bridge-optimization', message);
}

test.describe('optimization window frame', () => {
  test('invites to open the launcher, and closes only once the launcher is back', async ({ page }) => {
    await openTool(page, 'optimization', { open_main_window: { pending: true } });
    await expect(page.locator('.live-status')).toHaveText('Offline');
    await expect(page.getByText('Start the game from the launcher to follow its performance here')).toBeVisible();
    await page.getByRole('button', { name: 'Open Orvane Valtrek' }).click();
    await expect.poll(() => callsOf(page, 'open_main_window')).toHaveLength(1);
    expect(await callsOf(page, 'plugin:window|close')).toEqual([]);
    await host.settle(page, 'open_main_window', { value: null });
    await expect.poll(() => callsOf(page, 'plugin:window|close')).toHaveLength(1);
  });

  test('a game starting shows the loading state, its message the body, and null the empty state again', async ({ page }) => {
    await page.clock.install();
    await openTool(page, 'optimization', { game_launched: { value: true }, bridge_state: { error: 'indisponible' } });
    await expect(page.getByRole('status')).toHaveText("The game is starting: everything shows up here as soon as it's ready.");
    await expect(page.locator('.live-status')).toHaveClass(/is-loading/);
    await page.clock.runFor(4000);
    await expect.poll(() => callsOf(page, 'game_launched')).toHaveLength(3);

    await push(page, game);
    await page.clock.runFor(50);
    await expect(page.locator('.live-status')).toHaveText('Live');
    await page.clock.runFor(6000);
    expect(await callsOf(page, 'game_launched')).toHaveLength(3);

    await push(page, null);
    await page.clock.runFor(50);
    await expect(page.getByRole('status')).toBeVisible();
    expect(await callsOf(page, 'game_launched')).toHaveLength(4);
  });

  test('drags from the title and icon, never from a button; pins even when saving fails', async ({ page }) => {
    await openTool(page, 'optimization', { window_pinned: { value: true }, set_window_pinned: { error: 'échec' } });
    const pin = page.getByRole('button', { name: 'Stop keeping on top' });
    await expect(pin).toHaveAttribute('aria-pressed', 'true');
    await pin.click();
    await page.getByRole('button', { name: 'Minimize' }).click();
    await page.getByRole('heading', { name: 'Orvane Optimization' }).click();
    await page.locator('.live-head img').click();
    await page.locator('.live-head').click({ button: 'right' });
    await expect(page.getByRole('button', { name: 'Keep on top' })).toHaveAttribute('aria-pressed', 'false');
    const names = (await host.calls(page)).map((call) => call.name).filter((name) => name.startsWith('plugin:') || name === 'set_window_pinned');
    expect(names).toEqual(['set_window_pinned', 'plugin:window|minimize', 'plugin:window|start_dragging', 'plugin:window|start_dragging']);
    expect(await callsOf(page, 'set_window_pinned')).toEqual([{ pinned: false }]);
  });

  test('Escape closes the window', async ({ page }) => {
    await openTool(page, 'optimization');
    await expect(page.locator('.live-status')).toHaveText('Offline');
    await page.keyboard.press('Escape');
    await expect.poll(() => callsOf(page, 'plugin:window|close')).toHaveLength(1);
  });
});

test.describe('optimization window body', () => {
  test('shows the computer, the frame rate with its curve, quality and adjustments', async ({ page }) => {
    await openTool(page, 'optimization');
    await push(page, { ...game, fps: 30 });
    await push(page, { ...game, measured: false, fps: 999 });
    await push(page, game);
    const pc = page.locator('.live-pc');
    await expect(pc.locator('dd')).toHaveText(['Intel Core i7-9700K', 'RTX 3070', '16 GB']);
    await expect(pc.locator('dd').first()).toHaveAttribute('title', game.cpu);
    await expect(page.getByRole('region', { name: '72 frames / s' })).toBeVisible();
    await expect(page.locator('.live-target')).toHaveClass(/ok/);
    await expect(page.locator('.live-low')).toHaveText('1% low 41');
    // 30 then 72 measured; the unmeasured 999 is left out. top = 75.
    await expect(page.locator('.live-spark .curve')).toHaveAttribute('points', '157.3,27.2 160.0,3.7');
    expect(Number(await page.locator('.live-spark .target').getAttribute('y1'))).toBeCloseTo(10.4);
    await expect(page.locator('.live-tiers label')).toHaveText(['Auto (High)', 'Lowest', 'Medium', 'Normal', 'High', 'Ultra']);
    await expect(page.getByRole('radio', { name: 'Normal' })).toBeChecked();
    await expect(page.getByRole('checkbox', { name: 'Shaders' })).toBeChecked();
    await expect(page.getByText('Render distance: 8 / 12 chunks')).toBeVisible();
    await expect(page.locator('.live-auto p')).toHaveText(['2 of 12 settings lowered. Latest: far view off.', 'Limited by: the graphics card']);
  });

  test('turned off in game: the tiers are disabled, the switches stay usable', async ({ page }) => {
    await openTool(page, 'optimization', {}, ['fr-FR']);
    await push(page, { ...game, enabled: false, inWorld: false, detected: undefined, ramMb: 0, bottleneck: 'unknown' });
    await expect(page.getByText('Orvane Optimization est désactivé dans le jeu')).toBeVisible();
    await expect(page.getByText('Dans les menus\u202f: les mesures reprennent en jeu.')).toBeVisible();
    await expect(page.getByRole('radio', { name: 'Auto', exact: true })).toBeDisabled();
    await expect(page.getByRole('checkbox', { name: 'Vue lointaine' })).toBeEnabled();
    await expect(page.locator('.live-pc dt')).toHaveText(['Processeur', 'Carte graphique']);
    await expect(page.locator('.live-auto p')).toHaveText(['2 réglages baissés sur 12. Dernier\u202f: vue lointaine coupée.']);
  });

  test("the player's pick wins for 4 s, then the game's value returns", async ({ page }) => {
    await page.clock.install({ time: new Date('2026-12-18T10:00:00Z') });
    await openTool(page, 'optimization');
    await push(page, game);
    await page.clock.runFor(50);
    await page.getByRole('radio', { name: 'High', exact: true }).check();
    await page.getByRole('checkbox', { name: 'Far view' }).check();
    expect(await callsOf(page, 'bridge_send')).toEqual([
      { topic: 'optimization', payload: { set: 'tier', value: 'HIGH' } },
      { topic: 'optimization', payload: { set: 'farView', value: true } },
    ]);
    const high = page.getByRole('radio', { name: 'High', exact: true });
    await page.clock.runFor(3000);
    await push(page, game);
    await page.clock.runFor(50);
    await expect(high).toBeChecked();
    await expect(page.locator('.live-tiers label.on')).toHaveText('High');
    await page.clock.runFor(1000);
    await push(page, game);
    await page.clock.runFor(50);
    await expect(page.getByRole('radio', { name: 'Normal' })).toBeChecked();
    await expect(page.getByRole('checkbox', { name: 'Far view' })).not.toBeChecked();

    await high.check();
    await push(page, { ...game, choice: 'HIGH' });
    await page.clock.runFor(50);
    await push(page, game);
    await page.clock.runFor(50);
    await expect(page.getByRole('radio', { name: 'Normal' })).toBeChecked();
  });
});
