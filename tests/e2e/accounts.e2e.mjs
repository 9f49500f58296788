// Signing in through the real window: the page's calls reach the core, which runs the
// device-code sign-in and the token chain against the fake account world, keeps the refresh
// token in the Secret Service of tests/with-keyring, restores from it, and signs out.
//
//   node --test tests/e2e/accounts.e2e.mjs   with ORVANE_LAUNCHER and ORVANE_FAKE_WORLD set
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { invokeIn, isolatedEnv, openOnFakeWorld, stopLauncher } from './sandbox.mjs';

assert.ok(process.env.ORVANE_LAUNCHER, 'ORVANE_LAUNCHER names the launcher of the test build');

describe('sign-in through the page', () => {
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

  it('signs in with the device code, restores from the stored token and signs out', async () => {
    assert.deepEqual(await invokeIn(driver, 'login_restore', {}), { ok: true, value: null });

    const begun = await invokeIn(driver, 'login_begin', {});
    assert.equal(begun.ok, true, begun.error);
    // Microsoft's other members (its `message`) are dropped.
    assert.deepEqual(Object.keys(begun.value).sort(), ['device_code', 'expires_in', 'interval', 'user_code', 'verification_uri']);
    assert.equal(begun.value.user_code, 'ABCD-EFGH');

    const player = { name: 'Alex_Orvane', uuid: '0123abcd-4567-89ef-0123-456789abcdef' };
    const finished = await invokeIn(driver, 'login_finish', { code: begun.value });
    assert.deepEqual(finished, { ok: true, value: player });

    const skin = await invokeIn(driver, 'player_skin', {});
    assert.equal(skin.ok, true, skin.error);
    assert.match(skin.value, /^data:image\/png;base64,iVBORw0KGg/);

    // The refresh token went to the keyring: a silent sign-in works from it.
    assert.deepEqual(await invokeIn(driver, 'login_restore', {}), { ok: true, value: player });

    assert.deepEqual(await invokeIn(driver, 'logout', {}), { ok: true, value: null });
    assert.deepEqual(await invokeIn(driver, 'player_skin', {}), { ok: true, value: null });
    assert.deepEqual(await invokeIn(driver, 'login_restore', {}), { ok: true, value: null });
  });

  it('ends a cancelled sign-in with the cancel text', async () => {
    const begun = await invokeIn(driver, 'login_begin', {});
    assert.equal(begun.ok, true, begun.error);
    assert.deepEqual(await invokeIn(driver, 'login_cancel', {}), { ok: true, value: null });
    const finished = await invokeIn(driver, 'login_finish', { code: { ...begun.value, interval: 5 } });
    assert.deepEqual(finished, { ok: false, error: 'connexion annulée' });
  });
});
