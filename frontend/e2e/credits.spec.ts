import { expect, freshAnswers, host, openLauncher, test } from './fixtures';

test.describe('credits dialog', () => {
  test('opens over the legal dialog, searches without accents or case, sorts, and goes back as it was', async ({ page }) => {
    await openLauncher(page, freshAnswers, ['fr-FR']);
    const legal = page.getByRole('dialog', { name: 'Avant de commencer' });
    await legal.getByRole('button', { name: 'Mods et licences' }).click();
    const credits = page.getByRole('dialog', { name: 'Mods et licences' });
    const search = credits.getByRole('searchbox', { name: 'Rechercher dans la liste' });
    await expect(search).toBeFocused();
    const counter = credits.getByRole('status');
    const total = (await credits.locator('tbody tr').count()).toString();
    await expect(counter).toHaveText(`${total} / ${total}`);
    await expect(credits).toContainText('Liste du 2026-10-31\u202f:');

    await search.fill('   ');
    await expect(counter).toHaveText(`${total} / ${total}`);
    await search.fill('ECRINS');
    await expect(credits.locator('tbody .credits-name')).toHaveText(['Écrins de Valtrek']);
    await search.fill('écrins');
    await expect(counter).toHaveText(`1 / ${total}`);
    // A licence shown only in French.
    await search.fill('reserves');
    await expect(counter).toHaveText(`7 / ${total}`);
    await search.fill(' zzz ');
    await expect(credits.locator('tbody')).toHaveText('Aucun résultat pour «\u00a0 zzz \u00a0».');

    await search.fill('');
    const license = credits.getByRole('columnheader', { name: /Licence/ });
    await license.getByRole('button').click();
    await expect(license).toHaveAttribute('aria-sort', 'ascending');
    await expect(license).toContainText('▲');
    const firstLicence = await credits.locator('tbody tr').first().locator('td').first().textContent();
    await license.getByRole('button').click();
    await expect(license).toHaveAttribute('aria-sort', 'descending');
    await expect(credits.locator('tbody tr').first().locator('td').first()).not.toHaveText(firstLicence ?? '');
    const name = credits.getByRole('columnheader', { name: /Mod et auteurs/ });
    await name.getByRole('button').click();
    await expect(name).toHaveAttribute('aria-sort', 'ascending');
    await expect(license).not.toHaveAttribute('aria-sort', /./);

    await credits.getByRole('button', { name: 'Page du mod NeoForge' }).click();
    expect((await host.calls(page)).filter((call) => call.name === 'plugin:opener|open_url').map((call) => call.args)).toEqual([{ url: 'https://neoforged.net/' }]);
    await credits.getByRole('button', { name: 'Fermer' }).click();
    await expect(credits).toHaveCount(0);
    await expect(legal.getByRole('heading', { name: 'Avant de commencer' })).toBeVisible();
  });
});
