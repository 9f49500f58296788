import { expect, host, openLauncher, player, returningAnswers, test } from './fixtures';
import type { Page } from '@playwright/test';
import type { Answer } from '../testing/fakeHost';

const root = '/games/Orvane Valtrek';
const installedAnswers: Record<string, Answer | Answer[]> = {
  ...returningAnswers,
  install_status: { value: { root, version: '7.2.0', complete: true } },
  login_restore: { value: player },
  list_versions: { value: [{ version: '7.2.0', date: '', notes: '' }, { version: '7.1.0', date: '', notes: '' }] },
  vanish_choice: { value: { admin: false, enabled: false } },
  optional_mods: { value: [] },
  monitors: { value: [{ name: 'A', x: 0, y: 0, width: 1920, height: 1080, primary: true }] },
};

async function openSettings(page: Page, answers: Record<string, Answer | Answer[]>, tab?: string) {
  await openLauncher(page, { ...installedAnswers, ...answers });
  await page.getByRole('button', { name: 'Settings', exact: true }).click();
  if (tab !== undefined) await page.getByRole('tab', { name: tab }).click();
}

const callsOf = async (page: Page, name: string) => (await host.calls(page)).filter((call) => call.name === name).map((call) => call.args);

test.describe('settings page', () => {
  test('moves between tabs by keyboard, with only the selected tab in the tab order', async ({ page }) => {
    await openSettings(page, {});
    const general = page.getByRole('tab', { name: 'General' });
    await expect(general).toHaveAttribute('aria-selected', 'true');
    await general.focus();
    for (const [key, name] of [['ArrowDown', 'Game'], ['ArrowRight', 'Account'], ['End', 'Advanced'], ['ArrowDown', 'General'], ['ArrowUp', 'Advanced'], ['Home', 'General']] as const) {
      await page.keyboard.press(key);
      await expect(page.getByRole('tab', { name })).toBeFocused();
      await expect(page.getByRole('tabpanel')).toHaveAttribute('id', `panel-${name === 'General' ? 'general' : name.toLowerCase()}`);
    }
    await expect(page.locator('[role=tab][tabindex="0"]')).toHaveCount(1);
    // Shown again, the page starts on its first tab.
    await page.getByRole('tab', { name: 'Advanced' }).click();
    await page.getByRole('button', { name: 'Home', exact: true }).click();
    await page.getByRole('button', { name: 'Settings', exact: true }).click();
    await expect(page.getByRole('tab', { name: 'General' })).toHaveAttribute('aria-selected', 'true');
  });

  test('saves the whole desktop settings with one member changed, and the monitor as a pair or null', async ({ page }) => {
    const two = [
      { name: 'A', x: 0, y: 0, width: 1920, height: 1080, primary: true },
      { name: 'B', x: 1920, y: -200, width: 2560, height: 1440, primary: false },
    ];
    await openSettings(page, { monitors: { value: two }, set_desktop_settings: { value: null } });
    await page.locator('#sw-close_to_tray').click();
    const monitor = page.locator('#game-monitor');
    await expect(monitor.locator('option')).toHaveText(['Primary screen', 'Screen 1 · 1920×1080 (main)', 'Screen 2 · 2560×1440']);
    await monitor.selectOption('1920,-200');
    await monitor.selectOption('');
    await page.locator('#game-opening').selectOption('simple');
    const saved = (await callsOf(page, 'set_desktop_settings')).map((args) => args.settings);
    const base = { close_to_tray: true, notifications: true, social: false, opening_simple: false };
    expect(saved).toEqual([
      { ...base, monitor: null },
      { ...base, monitor: [1920, -200] },
      { ...base, monitor: null },
      { ...base, monitor: null, opening_simple: true },
    ]);
  });

  test('hides the monitor choice with one monitor and the desktop switches until the settings load', async ({ page }) => {
    await openSettings(page, { desktop_settings: { pending: true } });
    await expect(page.locator('#sw-notifications')).toHaveCount(0);
    await expect(page.locator('#stats-switch')).toBeVisible();
    // The launcher's own read at start is held too.
    const settings = { value: { close_to_tray: false, notifications: true, social: false, monitor: null, opening_simple: false } };
    while (await host.settle(page, 'desktop_settings', settings));
    await expect(page.locator('#sw-notifications')).toBeChecked();
    await expect(page.locator('#game-monitor')).toHaveCount(0);
  });

  test('a refused mod switch keeps its state and shows the core text; an accepted one changes', async ({ page }) => {
    const mods = [
      { path: 'mods/a.jar', id: 'minimap', texts: { fr: { name: 'Minicarte', description: 'Une carte' }, en: { name: 'Minimap', description: 'A map' } }, enabled: false },
      { path: 'mods/b.jar', id: 'zoom', texts: {}, enabled: true },
    ];
    await openSettings(page, { optional_mods: { value: mods }, set_mod_enabled: [{ error: 'fermez le jeu avant de changer les mods' }, { value: null }] }, 'Game');
    await expect(page.locator('.mod-list li')).toHaveText([/Minimap\s*A map/, /zoom/]);
    const minimap = page.locator('#mod-minimap');
    await minimap.click();
    await expect(page.locator('.notice.error')).toContainText('fermez le jeu avant de changer les mods');
    await expect(minimap).not.toBeChecked();
    await minimap.click();
    await expect(minimap).toBeChecked();
    await expect(page.locator('#mod-zoom')).toBeChecked();
    expect(await callsOf(page, 'set_mod_enabled')).toEqual([{ path: 'mods/a.jar', enabled: true }, { path: 'mods/a.jar', enabled: true }]);
  });

  test('installs an older version from the home page; the installed one cannot be installed again', async ({ page }) => {
    await openSettings(page, { install_or_update: { pending: true } }, 'Game');
    const install = page.getByRole('button', { name: 'Install this version' });
    await expect(page.locator('#ver option')).toHaveText(['7.2.0 (latest) · installed', '7.1.0']);
    await expect(install).toBeDisabled();
    await page.locator('#ver').selectOption('7.1.0');
    await install.click();
    await expect(page.locator('.installing')).toBeVisible();
    expect(await callsOf(page, 'install_or_update')).toEqual([{ installDir: root, version: '7.1.0' }]);
  });

  test('moves the installation with its progress, then says where it went', async ({ page }) => {
    await openSettings(page, {
      'plugin:dialog|open': { value: '/mnt/autre' },
      move_plan: { value: { target: '/mnt/autre/Orvane Valtrek', needed: 3 * 1024 ** 3, free: null, same_disk: false } },
      move_install: { pending: true },
    }, 'Advanced');
    await page.getByRole('button', { name: 'Move', exact: true }).click();
    const dialog = page.getByRole('dialog', { name: 'Move the installation?' });
    await expect(dialog).toContainText('New folder: /mnt/autre/Orvane Valtrek');
    await expect(dialog).toContainText('3.0 GB to copy to the other drive (? GB free)');
    await expect(dialog.getByRole('button', { name: 'Cancel' })).toBeFocused();
    await dialog.getByRole('button', { name: 'Move the installation' }).click();
    const bar = page.locator('.move-progress [role=progressbar]');
    await host.emit(page, 'move-progress', { done: 1, total: 3 });
    await expect(bar).toHaveAttribute('aria-valuenow', '33');
    await host.emit(page, 'move-progress', { done: 0, total: 0 });
    await expect(page.locator('.move-progress')).toContainText('Moving… 100 %');
    await expect(page.getByRole('button', { name: 'Move', exact: true })).toHaveCount(0);
    await page.evaluate(() => { window.__fakeHost?.setAnswer('install_status', { value: { root: '/mnt/autre/Orvane Valtrek', version: '7.2.0', complete: true } }); });
    await host.settle(page, 'move_install', { value: { root: '/mnt/autre/Orvane Valtrek', leftover: '/games/Orvane Valtrek' } });
    await expect(page.locator('.set-item').first()).toContainText(
      'Installation moved to /mnt/autre/Orvane Valtrek. The old folder /games/Orvane Valtrek could not be fully deleted: you can remove it by hand.');
    await expect(page.locator('.path')).toHaveText('/mnt/autre/Orvane Valtrek');
    await expect(page.getByRole('button', { name: 'Move', exact: true })).toBeEnabled();
    expect(await callsOf(page, 'move_install')).toEqual([{ picked: '/mnt/autre' }]);
  });

  test('the outcomes it keeps follow a language switch', async ({ page }) => {
    await openSettings(page, { remove_foreign_mods: { value: [] }, export_logs: { value: { path: '/home/alex/orvane-journaux-1.zip', shown: false } } }, 'Advanced');
    await page.getByRole('button', { name: 'Remove added mods' }).click();
    await page.getByRole('button', { name: 'Export the logs' }).click();
    const said = page.locator('.set-item [role=status]');
    await expect(said).toHaveText(['No added mods.', 'Zip created: /home/alex/orvane-journaux-1.zip']);
    await page.evaluate(() => {
      localStorage.setItem('orvane-lang', 'fr');
      window.dispatchEvent(new StorageEvent('storage', { key: 'orvane-lang', newValue: 'fr' }));
    });
    await expect(said).toHaveText(['Aucun mod ajouté.', 'Zip créé\u202f: /home/alex/orvane-journaux-1.zip']);
  });

  test('a folder the desktop cannot open is said in the player\'s language, not the opener\'s', async ({ page }) => {
    await openSettings(page, { open_install_dir: { error: 'gio: file:///games: No application is registered as handling this file' } }, 'Advanced');
    await page.getByRole('button', { name: 'Open the folder' }).click();
    await expect(page.locator('.set-item [role=status]')).toHaveText('The folder could not be opened on this desktop. Its path is shown above.');
    await expect(page.locator('.notice')).toHaveCount(0);
  });

  test('a refused move shows the core text as it is and leaves the button available', async ({ page }) => {
    await openSettings(page, {
      'plugin:dialog|open': { value: '/mnt/autre' },
      move_plan: { value: { target: '/mnt/autre', needed: 10, free: 10, same_disk: true } },
      move_install: { error: "fermez le jeu avant de déplacer l'installation" },
    }, 'Advanced');
    await page.getByRole('button', { name: 'Move', exact: true }).click();
    await expect(page.getByRole('dialog')).toContainText('Same drive');
    await page.getByRole('button', { name: 'Move the installation' }).click();
    await expect(page.locator('.notice.error')).toContainText("fermez le jeu avant de déplacer l'installation");
    await expect(page.getByRole('button', { name: 'Move', exact: true })).toBeEnabled();
  });

  test('uninstalls only once the acknowledgement is ticked; Escape leaves everything', async ({ page }) => {
    const report = { removed_files: 120, kept_user_data: 8, removed_dirs: 3, errors: ['a', 'b'] };
    await openSettings(page, { uninstall: { value: report } }, 'Advanced');
    await page.getByRole('button', { name: 'Delete everything' }).click();
    let dialog = page.getByRole('dialog', { name: 'Delete everything?' });
    await expect(dialog.getByRole('button', { name: 'Cancel' })).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(dialog).toHaveCount(0);
    await page.getByRole('button', { name: 'Delete everything' }).click();
    dialog = page.getByRole('dialog', { name: 'Delete everything?' });
    const confirm = dialog.getByRole('button', { name: 'Delete everything' });
    await expect(confirm).toBeDisabled();
    await dialog.getByRole('checkbox').check();
    await confirm.click();
    await expect(page.locator('.danger-zone')).toContainText('120 files removed, 8 player files kept. 2 errors.');
    expect(await callsOf(page, 'uninstall')).toEqual([{ purgeUserData: true }]);
    // With errors the installation stays listed.
    await expect(page.locator('.path')).toHaveText(root);
    await page.getByRole('button', { name: 'OK' }).click();
    await expect(page.locator('.stage')).toBeVisible();
  });

  test('a clean uninstall keeping the player files leaves the home page offering a new install', async ({ page }) => {
    await openSettings(page, { uninstall: { value: { removed_files: 5, kept_user_data: 2, removed_dirs: 1, errors: [] } } }, 'Advanced');
    await page.getByRole('button', { name: 'Uninstall the game' }).click();
    const dialog = page.getByRole('dialog', { name: 'Uninstall the game?' });
    await dialog.getByRole('checkbox').check();
    await dialog.getByRole('button', { name: 'Uninstall the game' }).click();
    await expect(page.locator('.path')).toHaveText('Not installed');
    await page.getByRole('button', { name: 'OK' }).click();
    await expect(page.getByRole('button', { name: 'Install', exact: true })).toBeVisible();
    expect(await callsOf(page, 'uninstall')).toEqual([{ purgeUserData: false }]);
  });

  test('shows vanish to staff only and keeps the answer of the core', async ({ page }) => {
    await openSettings(page, {}, 'Advanced');
    await expect(page.locator('#sw-vanish')).toHaveCount(0);
    await openSettings(page, { vanish_choice: { value: { admin: true, enabled: false } }, set_vanish: [{ value: { admin: true, enabled: true } }, { error: 'réservé aux admins' }] }, 'Advanced');
    const vanish = page.locator('#sw-vanish');
    await vanish.click();
    await expect(vanish).toBeChecked();
    await vanish.click();
    await expect(page.locator('.notice.error')).toContainText('réservé aux admins');
    await expect(vanish).toBeChecked();
  });

  test('lists the accepted documents with their dates and opens one to read', async ({ page }) => {
    await openSettings(page, { logout: { value: null } }, 'Account');
    await expect(page.locator('.account')).toContainText('Alex');
    await expect(page.locator('.legal-list li')).toHaveCount(4);
    await expect(page.locator('.legal-list li').first()).toContainText(/Accepted on \d+ \w+ 2026 at \d\d:\d\d/);
    await page.locator('.legal-list li').nth(1).getByRole('button').click();
    const reading = page.getByRole('dialog');
    await expect(reading.getByRole('tab', { selected: true })).toHaveText(/./);
    await reading.getByRole('button', { name: 'Close' }).click();
    await page.getByRole('button', { name: 'Sign out' }).click();
    await expect(page.getByRole('button', { name: 'Sign in with Microsoft' })).toBeVisible();
  });

  test('bad data from the core puts the tab in its error boundary, not the window', async ({ page }) => {
    await openSettings(page, { vanish_choice: { value: null } }, 'Advanced');
    await expect(page.getByRole('tabpanel').getByRole('alert')).toHaveText('Unavailable right now.');
    await page.getByRole('tab', { name: 'Game' }).click();
    await expect(page.locator('#set-ram')).toBeVisible();
  });
});
