// Installing through the real window: the page accepts the legal documents, installs the
// game and the pack from the fake world into a fresh folder, hears the "install-progress"
// events and reads the installation's status.
//
//   node --test tests/e2e/install.e2e.mjs   with ORVANE_LAUNCHER and ORVANE_FAKE_WORLD set
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invokeIn, isolatedEnv, openOnFakeWorld, stopLauncher } from './sandbox.mjs';
import { until } from './webdriver.mjs';

assert.ok(process.env.ORVANE_LAUNCHER, 'ORVANE_LAUNCHER names the launcher of the test build');

describe('installation through the page', () => {
  let driver;
  let sandbox;
  let world;

  before(async () => {
    sandbox = isolatedEnv();
    ({ world, driver } = await openOnFakeWorld(sandbox));
  });

  after(async () => {
    await stopLauncher(driver, sandbox);
    world?.stdin.end();
  });

  it('refuses before the legal acceptance, then installs and reports its progress and status', async () => {
    const folder = path.join(sandbox.root, 'games', 'Orvane');
    const refused = await invokeIn(driver, 'install_or_update', { installDir: folder, version: null });
    assert.deepEqual(refused, { ok: false, error: 'acceptation des conditions requise' });

    const accepted = await invokeIn(driver, 'legal_accept', {
      version: '2026-01',
      language: 'fr',
      documents: [{ id: 'cgu', sha256: 'a'.repeat(64), accepted_at: 0 }],
    });
    assert.equal(accepted.ok, true, accepted.error);

    await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__progress = [];
      window.__orvane.listen('install-progress', (event) => window.__progress.push(event.payload)).then(() => done(true));`);
    const installed = await invokeIn(driver, 'install_or_update', { installDir: folder, version: null });
    assert.deepEqual(installed, { ok: true, value: '1.0.0' });

    const progress = await until('the last progress event', async () => {
      const got = await driver.execute('return window.__progress;');
      return got.length > 0 && got.at(-1).file === '' ? got : null;
    });
    assert.deepEqual(progress[0], { file: 'Version Minecraft', done: 0, total: 1 });
    assert.ok(progress.some((event) => event.file === 'NeoForge' && event.done === 0 && event.total === 1));
    assert.deepEqual(progress.at(-1), { file: '', done: 3, total: 3 });

    const status = await invokeIn(driver, 'install_status', {});
    assert.deepEqual(status, { ok: true, value: { root: folder, version: '1.0.0', complete: true } });
    assert.equal(readFileSync(path.join(folder, 'mods', 'a.jar'), 'utf8'), 'mod a');
  });
});
