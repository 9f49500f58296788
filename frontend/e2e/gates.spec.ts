import { expect, freshAnswers, hashes, host, openLauncher, test } from './fixtures';

test.use({ viewport: { width: 980, height: 586 } });

test.describe('legal dialog', () => {
  test('unlocks each document by scrolling, accepts all four, then asks the statistics question', async ({ page }) => {
    await openLauncher(page, { ...freshAnswers, legal_accept: { value: null } }, ['fr-FR', 'en-US']);
    const dialog = page.getByRole('dialog');
    await expect(dialog.getByRole('heading', { name: 'Avant de commencer' })).toBeVisible();
    const box = dialog.getByRole('checkbox');
    const panel = dialog.getByRole('tabpanel');
    let lockedOnce = false;
    for (let step = 1; step <= 4; step++) {
      await expect(dialog.getByText(`Étape ${String(step)} / 4`)).toBeVisible();
      if (await box.isDisabled()) {
        lockedOnce = true;
        await expect(dialog.locator('.legal-check')).toContainText('Faites défiler');
        await panel.evaluate((el) => { el.scrollTop = el.scrollHeight; });
        await expect(box).toBeEnabled();
        await panel.evaluate((el) => { el.scrollTop = 0; });
        await expect(box).toBeEnabled();
      }
      const next = dialog.getByRole('button', { name: step < 4 ? 'Suivant' : 'Accepter et continuer' });
      await expect(next).toBeDisabled();
      if (step === 4) {
        // The record answers only once the test has looked at the consent screen's arrival.
        await page.evaluate(() => { window.__fakeHost?.setAnswer('legal_accept', { pending: true }); });
      }
      await box.check();
      await next.click();
    }
    expect(lockedOnce).toBe(true);
    const accept = (await host.calls(page)).find((call) => call.name === 'legal_accept');
    expect(accept?.args).toMatchObject({ version: '2026-10-26.1', language: 'fr' });
    const sent = (accept?.args.documents ?? []) as { id: string; sha256: string; accepted_at: number }[];
    expect(sent.map((doc) => [doc.id, doc.sha256])).toEqual(Object.entries(hashes.fr ?? {}));
    for (const doc of sent) expect(Math.abs(doc.accepted_at - Date.now() / 1000)).toBeLessThan(120);

    const record = { version: '2026-10-26.1', accepted_at: 1, install_id: 'x', language: 'fr', documents: sent };
    await host.settle(page, 'legal_accept', { value: record });
    await page.evaluate(() => { window.__fakeHost?.setAnswer('set_telemetry', { value: { telemetry: false, install_id: 'i', asked: true, scope: '' } }); });
    await page.getByRole('button', { name: 'Non merci' }).click();
    await expect(page.getByRole('button', { name: 'Installer' })).toBeVisible();
    expect((await host.calls(page)).find((call) => call.name === 'set_telemetry')?.args).toEqual({ enabled: false, reset: false });
  });

  test('the box keeps its height and its buttons their place from one document to the next', async ({ page }) => {
    // A window tall enough for some documents to fit whole.
    await page.setViewportSize({ width: 1200, height: 900 });
    await openLauncher(page, freshAnswers);
    const dialog = page.getByRole('dialog');
    const places = [];
    for (let step = 1; step <= 4; step++) {
      await expect(dialog.getByText(`Step ${String(step)} / 4`)).toBeVisible();
      const box = await dialog.locator('.legal-box').boundingBox();
      const decline = await dialog.locator('.legal-actions').boundingBox();
      places.push([box?.y, box?.height, decline?.y]);
      if (step === 4) break;
      await dialog.getByRole('tabpanel').evaluate((el) => { el.scrollTop = el.scrollHeight; });
      await dialog.getByRole('checkbox').check();
      await dialog.getByRole('button', { name: 'Next' }).click();
    }
    expect(places).toEqual(Array(4).fill(places[0]));
  });

  test('refusing ends the process with code 0', async ({ page }) => {
    await openLauncher(page, freshAnswers);
    await page.getByRole('button', { name: 'Decline and quit' }).click();
    expect((await host.calls(page)).filter((call) => call.name === 'plugin:process|exit').map((call) => call.args)).toEqual([{ code: 0 }]);
  });

  test('a language switch starts the acceptance again, and the host hears the language', async ({ page }) => {
    await openLauncher(page, freshAnswers);
    const dialog = page.getByRole('dialog');
    await dialog.getByRole('tabpanel').evaluate((el) => { el.scrollTop = el.scrollHeight; });
    await dialog.getByRole('checkbox').check();
    await dialog.getByRole('button', { name: 'Next' }).click();
    await expect(dialog.getByText('Step 2 / 4')).toBeVisible();
    await dialog.getByLabel('Language').selectOption('fr');
    await expect(dialog.getByText('Étape 1 / 4')).toBeVisible();
    await expect(dialog.getByRole('checkbox')).not.toBeChecked();
    await expect(page.locator('html')).toHaveAttribute('lang', 'fr');
    const langs = (await host.calls(page)).filter((call) => call.name === 'set_ui_lang').map((call) => call.args.lang);
    expect(langs).toEqual(['en', 'fr']);
  });

  test('moving between documents with the keyboard puts the focus on the new text, never on Decline', async ({ page }) => {
    await openLauncher(page, freshAnswers);
    const dialog = page.getByRole('dialog');
    const panel = dialog.getByRole('tabpanel');
    for (let step = 1; step <= 2; step++) {
      await panel.evaluate((el) => { el.scrollTop = el.scrollHeight; });
      await dialog.getByRole('checkbox').check();
      await dialog.getByRole('button', { name: 'Next' }).press('Enter');
      await expect(dialog.getByText(`Step ${String(step + 1)} / 4`)).toBeVisible();
      await expect(panel).toBeFocused();
    }
    // Back, pressed again and once more: the second press on the first document must not
    // land on Decline, which sits where Back was.
    for (const step of [2, 1]) {
      await dialog.getByRole('button', { name: 'Back' }).press('Enter');
      await expect(dialog.getByText(`Step ${String(step)} / 4`)).toBeVisible();
      await expect(panel).toBeFocused();
    }
    await page.keyboard.press('Enter');
    await expect(dialog.getByRole('button', { name: 'Decline and quit' })).toBeVisible();
    expect((await host.calls(page)).filter((call) => call.name === 'plugin:process|exit')).toEqual([]);
  });

  test('a refused acceptance shows the core text and keeps the dialog', async ({ page }) => {
    await openLauncher(page, { ...freshAnswers, legal_accept: { error: 'empreinte de document invalide' } });
    const dialog = page.getByRole('dialog');
    for (let step = 1; step <= 4; step++) {
      await dialog.getByRole('tabpanel').evaluate((el) => { el.scrollTop = el.scrollHeight; });
      await dialog.getByRole('checkbox').check();
      await dialog.getByRole('button', { name: step < 4 ? 'Next' : 'Accept and continue' }).click();
    }
    await expect(page.getByRole('alert')).toHaveText('empreinte de document invalide');
    await expect(dialog.getByRole('button', { name: 'Accept and continue' })).toBeEnabled();
  });
});
