import type { Page } from '@playwright/test';
import { controlVisibility, player, returningAnswers, expect, host, openLauncher, test } from './fixtures';

const installed = (version: string, complete = true) => ({ value: { root: '/games/Orvane Valtrek', version, complete } });

test.describe('home page', () => {
  test('shows the action of each installation state', async ({ page }) => {
    const states = [
      [{ install_status: { value: null } }, 'Install'],
      [{ install_status: installed('7.2.0', false) }, 'Finish the installation'],
      [{ install_status: installed('7.1.0') }, 'Update'],
      [{ install_status: installed('7.2.0') }, 'Sign in with Microsoft'],
      [{ install_status: installed('7.2.0'), login_restore: { value: player } }, 'Play'],
    ] as const;
    for (const [answers, button] of states) {
      await openLauncher(page, { ...returningAnswers, ...answers });
      await expect(page.locator('.stage').getByRole('button', { name: button, exact: true })).toBeVisible();
    }
    await expect(page.locator('.tag')).toHaveText('SEASON 7 · PACK 7.2.0');
    await expect(page.getByRole('button', { name: 'Friends' })).toBeEnabled();
  });

  test('disables Install for a folder of spaces and takes a folder from the dialog', async ({ page }) => {
    await openLauncher(page, { ...returningAnswers, 'plugin:dialog|open': { value: '/mnt/jeux' } });
    await page.getByRole('button', { name: 'Options' }).click();
    await page.locator('#dir').fill('   ');
    await expect(page.getByRole('button', { name: 'Install', exact: true })).toBeDisabled();
    await page.getByRole('button', { name: 'Browse' }).click();
    await expect(page.locator('#dir')).toHaveValue('/mnt/jeux');
    await expect(page.locator('#ram')).toHaveAttribute('max', '10240');
  });

  test('keeps the options panel and its slider in place when the memory warning appears', async ({ page }) => {
    await openLauncher(page, returningAnswers);
    await page.getByRole('button', { name: 'Options' }).click();
    const panel = page.locator('#install-options');
    const slider = page.locator('#ram');
    await expect(panel.locator('.warn')).toBeHidden();
    const before = [await panel.boundingBox(), await slider.boundingBox()];
    await slider.fill('10240');
    await expect(panel.locator('.warn')).toBeVisible();
    expect([(await panel.boundingBox())?.width, (await slider.boundingBox())?.width]).toEqual([before[0]?.width, before[1]?.width]);
    expect((await slider.boundingBox())?.y).toBe(before[1]?.y);
  });

  for (const [language, memory] of [['en-US', 'Memory for the game: 8.0 GB'], ['fr-FR', 'Mémoire pour le jeu\u202f: 8,0 Go']] as const) {
    test(`writes the memory in the number format of ${language}`, async ({ page }) => {
      await openLauncher(page, returningAnswers, [language]);
      await page.getByRole('button', { name: 'Options' }).click();
      await expect(page.locator('label[for=ram]')).toHaveText(memory);
    });
  }

  test('installs with a bar that never goes back, then offers the next step', async ({ page }) => {
    await openLauncher(page, { ...returningAnswers, install_or_update: { pending: true } });
    await page.getByRole('button', { name: 'Install', exact: true }).click();
    const bar = page.getByRole('progressbar');
    const steps: [string, number, number, string][] = [
      ['Version Minecraft', 0, 1, '0'],
      ['Java', 50, 100, '9'],
      ['Minecraft : ressources', 250, 500, '44'],
      ['Java', 100, 100, '44'],
      ['NeoForge', 0, 1, '65'],
      ['', 10, 10, '99'],
    ];
    for (const [file, done, total, shown] of steps) {
      await host.emit(page, 'install-progress', { file, done, total });
      await expect(bar).toHaveAttribute('aria-valuenow', shown);
    }
    await expect(page.locator('.installing')).toContainText('Installing the Orvane pack…');
    expect((await host.calls(page)).find((call) => call.name === 'install_or_update')?.args).toEqual({
      installDir: '/home/alex/.local/share/Orvane Valtrek',
      version: null,
    });
    await page.evaluate(() => { window.__fakeHost?.setAnswer('install_status', { value: { root: '/r', version: '7.2.0', complete: true } }); });
    await host.settle(page, 'install_or_update', { value: null });
    await expect(page.getByRole('button', { name: 'Sign in with Microsoft' })).toBeVisible();
  });

  test('an install error goes to the error notice, which closes', async ({ page }) => {
    await openLauncher(page, { ...returningAnswers, install_or_update: { error: 'acceptation des conditions requise' } });
    await page.getByRole('button', { name: 'Install', exact: true }).click();
    const notice = page.locator('.notice.error');
    await expect(notice).toContainText('acceptation des conditions requise');
    await notice.getByRole('button', { name: 'Close' }).click();
    await expect(notice).toHaveCount(0);
  });
});

test.describe('Play while a game runs', () => {
  const ready = { ...returningAnswers, install_status: installed('7.2.0'), login_restore: { value: player } };
  const play = (page: Page) => page.locator('.stage button.play');
  const gameRuns = (page: Page, running: boolean) =>
    page.evaluate((value) => { window.__fakeHost?.setAnswer('game_launched', { value }); }, running);

  test('the window brought back during a game says so and cannot launch, then Play comes back', async ({ page }) => {
    const setVisibility = await controlVisibility(page);
    await openLauncher(page, ready);
    await expect(play(page)).toBeEnabled();
    await setVisibility('hidden');
    await gameRuns(page, true);
    await setVisibility('visible');
    await page.evaluate(() => document.dispatchEvent(new Event('visibilitychange')));
    await expect(play(page)).toHaveText('Game running');
    await expect(play(page)).toBeDisabled();
    // Still shown when the game ends: the checks every 2 s see it.
    await gameRuns(page, false);
    await expect(play(page)).toHaveText('Play', { timeout: 5000 });
    await expect(play(page)).toBeEnabled();
    expect((await host.calls(page)).filter((call) => call.name === 'launch_game')).toEqual([]);
  });

  test('a refused launch comes back at once, and its error goes when the game ends', async ({ page }) => {
    await openLauncher(page, { ...ready, launch_game: { error: 'le jeu est déjà lancé' } });
    await gameRuns(page, true);
    await play(page).click();
    await expect(page.locator('.notice.error')).toContainText('le jeu est déjà lancé');
    await expect(play(page)).toHaveText('Game running');
    await gameRuns(page, false);
    await expect(play(page)).toHaveText('Play', { timeout: 5000 });
    await expect(page.locator('.notice.error')).toHaveCount(0);
  });

  test('a refusal while no game runs stays and leaves Play on', async ({ page }) => {
    const text = 'Lancement bloqué : le dossier mods a été modifié.';
    await openLauncher(page, { ...ready, launch_game: { error: text } });
    await play(page).click();
    await expect(page.locator('.notice.error')).toContainText(text);
    await expect(play(page)).toHaveText('Play');
    await expect(play(page)).toBeEnabled();
  });
});

test.describe('sign-in', () => {
  test('shows the code, then Escape cancels with no error anywhere', async ({ page }) => {
    const device = { user_code: 'WXYZ-7788', device_code: 'd', verification_uri: 'https://www.microsoft.com/link/', interval: 5, expires_in: 900 };
    await openLauncher(page, { ...returningAnswers, install_status: installed('7.2.0'), login_begin: { value: device }, login_finish: { pending: true }, login_cancel: { value: null } });
    await page.getByRole('button', { name: 'Sign in with Microsoft' }).click();
    const screen = page.getByRole('dialog', { name: 'Sign in with Microsoft' });
    await expect(screen.locator('.login-code')).toHaveText('WXYZ-7788');
    await expect(screen).toContainText('www.microsoft.com/link');
    await expect(screen.locator('.login-wait')).toContainText(/expires in 1[45]:\d\d/);
    // Behind it, the blurred form of the picture as drawn ahead: no live filter on the window.
    const scene = page.locator('.scene.blur img.on');
    await expect(scene).toHaveAttribute('src', '/bg/1-blur.jpg');
    await expect.poll(() => scene.evaluate((img: HTMLImageElement) => [img.naturalWidth, getComputedStyle(img).filter])).toEqual([640, 'none']);
    await page.keyboard.press('Escape');
    await expect(page.getByRole('button', { name: 'Sign in with Microsoft' })).toBeVisible();
    await host.settle(page, 'login_finish', { error: 'connexion annulée' });
    // The keyboard lands on the home page's button once the cancelled wait has ended, not on
    // the document: the next Tab and Enter would otherwise reach the title bar.
    await expect(page.getByRole('button', { name: 'Sign in with Microsoft' })).toBeFocused();
    await expect(page.locator('.notice')).toHaveCount(0);
    const names = (await host.calls(page)).map((call) => call.name);
    expect(names).toContain('login_cancel');
    expect(names).toContain('plugin:opener|open_url');
  });

  test('a finished sign-in puts the keyboard on Play', async ({ page }) => {
    const device = { user_code: 'WXYZ-7788', device_code: 'd', verification_uri: 'https://www.microsoft.com/link', interval: 5, expires_in: 900 };
    await openLauncher(page, { ...returningAnswers, install_status: installed('7.2.0'), login_begin: { value: device }, login_finish: { pending: true } });
    await page.getByRole('button', { name: 'Sign in with Microsoft' }).click();
    await expect(page.locator('.login-code')).toHaveText('WXYZ-7788');
    await host.settle(page, 'login_finish', { value: player });
    await expect(page.getByRole('button', { name: 'Play' })).toBeFocused();
  });

  test('a declined sign-in shows the core text and a new code on retry', async ({ page }) => {
    const device = (code: string) => ({ value: { user_code: code, device_code: 'd', verification_uri: 'https://www.microsoft.com/link', interval: 5, expires_in: 900 } });
    await openLauncher(page, {
      ...returningAnswers,
      install_status: installed('7.2.0'),
      login_begin: [device('AAAA-1111'), device('BBBB-2222')],
      login_finish: [{ error: 'connexion refusée' }, { pending: true }],
    });
    await page.getByRole('button', { name: 'Sign in with Microsoft' }).click();
    await expect(page.locator('.login-error')).toHaveText('connexion refusée');
    await page.getByRole('button', { name: 'Try again' }).click();
    await expect(page.locator('.login-code')).toHaveText('BBBB-2222');
  });
});

test.describe('crash dialog', () => {
  test('shows a crash exit code, the summary lines, a support ticket, and closes on Escape', async ({ page }) => {
    await openLauncher(page, { ...returningAnswers, export_logs: { error: 'io: disque plein' } });
    await expect(page.locator('.stage')).toBeVisible();
    await host.emit(page, 'game-crashed', { code: 1, report: null, summary: [] });
    const dialog = page.locator('dialog.crash');
    await expect(dialog).toContainText('Exit code: 1');
    await host.emit(page, 'game-crashed', { code: 1, report: 'crash.txt', summary: ['<b>Description</b>', 'java.lang.NullPointerException'] });
    await expect(dialog.locator('.crash-cause')).toHaveText('<b>Description</b>\njava.lang.NullPointerException');
    await dialog.getByRole('button', { name: 'Export the logs' }).click();
    await expect(dialog.locator('.crash-error')).toContainText('io: disque plein');
    await host.emit(page, 'support-logs-request', { ticket: 42 });
    await expect(dialog.getByRole('heading')).toHaveText('Logs for ticket #42');
    await page.keyboard.press('Escape');
    await expect(dialog).toHaveCount(0);
  });
});

test.describe('support dialog', () => {
  for (const [shown, line] of [
    [true, 'Zip created: /dl/orvane-journaux-1.zip. The folder is open: drag this file into your Discord ticket.'],
    [false, 'Zip created: /dl/orvane-journaux-1.zip. Drag this file into your Discord ticket.'],
  ] as const) {
    test(`says where the zip is, and that its folder opened only when it did (${String(shown)})`, async ({ page }) => {
      await openLauncher(page, { ...returningAnswers, export_logs: { value: { path: '/dl/orvane-journaux-1.zip', shown } } });
      await expect(page.locator('.stage')).toBeVisible();
      await host.emit(page, 'support-logs-request', { ticket: null });
      await page.locator('dialog.crash').getByRole('button', { name: 'Export the logs' }).click();
      await expect(page.locator('dialog.crash .crash-ok')).toHaveText(line);
    });
  }
});

test.describe('reduced motion', () => {
  test.use({ reducedMotion: 'reduce' });
  test('switches the background pictures without a cross-fade', async ({ page }) => {
    await openLauncher(page, returningAnswers);
    const duration = await page.locator('.scene img').first().evaluate((img) => getComputedStyle(img).transitionDuration);
    expect(duration).toBe('0s');
  });
});
