import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { freshAnswers, player } from '../../testing/answers';
import { installFakeHost, removeFakeHost, type Answer } from '../../testing/fakeHost';
import { readCommandTable } from '../../testing/commandTable';
import { createActions } from './actions';
import { boot, restoreTimeoutMs } from './boot';
import { createStore } from './store';

const commands = readCommandTable();
const bootAnswers: Record<string, Answer | Answer[]> = {
  ...freshAnswers,
  login_restore: { value: player },
  install_status: { value: { root: '/g', version: '7.1.0', complete: true } },
};

function host(answers: Record<string, Answer | Answer[]>) {
  installFakeHost({ commands, answers: { ...bootAnswers, ...answers } });
  const control = window.__fakeHost;
  if (control === undefined) throw new Error('no fake host');
  return control;
}

const coreCalls = (control: NonNullable<Window['__fakeHost']>) =>
  control.calls.map((call) => call.name).filter((name) => !name.startsWith('plugin:'));

describe('boot', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
    removeFakeHost();
  });

  it('runs the steps in order and fills the state', async () => {
    const control = host({});
    const store = createStore();
    await boot(store);
    expect(coreCalls(control)).toEqual([
      'legal_status', 'default_install_dir', 'system_profile', 'recommended_ram',
      'login_restore', 'telemetry_settings', 'telemetry_start', 'list_versions', 'install_status',
    ]);
    expect(control.calls.find((call) => call.name === 'recommended_ram')?.args).toEqual({ minMb: 4096 });
    expect(store.get()).toMatchObject({
      booting: false, legalRecord: null, ramMb: 8192, recommendedRam: 8192, player, asked: false,
      latestVersion: '7.2.0', installed: { version: '7.1.0' }, errorText: '',
    });
    expect(control.violations).toEqual([]);
  });

  it.each([
    ['legal_status', 1],
    ['system_profile', 3],
    ['recommended_ram', 4],
  ])('stops at a failed %s with its text', async (failing, calls) => {
    const control = host({ [failing]: { error: 'io: disque plein' } });
    const store = createStore();
    await boot(store);
    expect(coreCalls(control)).toHaveLength(calls);
    expect(store.get()).toMatchObject({ booting: false, errorText: 'io: disque plein' });
  });

  it('ends after 10 s without a player when the restore takes longer, and ignores its late answer', async () => {
    host({ login_restore: { value: player, delayMs: 11_000 } });
    const store = createStore();
    const done = boot(store);
    await vi.advanceTimersByTimeAsync(restoreTimeoutMs - 1);
    expect(store.get().booting).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    await done;
    expect(store.get()).toMatchObject({ booting: false, player: null });
    await vi.advanceTimersByTimeAsync(2000);
    expect(store.get().player).toBeNull();
  });

  it('takes a restore that wins the race, and counts a failed one as nobody', async () => {
    host({ login_restore: { value: player, delayMs: 3000 } });
    const store = createStore();
    const done = boot(store);
    await vi.advanceTimersByTimeAsync(3000);
    await done;
    expect(store.get()).toMatchObject({ booting: false, player });

    host({ login_restore: { error: 'réseau: hors ligne' } });
    const other = createStore();
    await boot(other);
    expect(other.get()).toMatchObject({ booting: false, player: null, errorText: '' });
  });

  it('keeps the race running when install_status fails, and asks no consent when its settings fail', async () => {
    host({ install_status: { error: 'json: invalide' }, login_restore: { value: player, delayMs: 500 }, telemetry_settings: { error: 'x' } });
    const store = createStore();
    await boot(store);
    expect(store.get()).toMatchObject({ booting: false, errorText: 'json: invalide', asked: true, player: null });
    await vi.advanceTimersByTimeAsync(500);
    expect(store.get().player).toEqual(player);
  });
});

describe('sign-in', () => {
  const device = { user_code: 'ABCD-1234', device_code: 'd', verification_uri: 'https://www.microsoft.com/link/', interval: 5, expires_in: 900 };
  afterEach(() => {
    removeFakeHost();
  });

  it.each([
    ['connexion annulée', ''],
    ['connexion refusée', 'connexion refusée'],
    ['code expiré, recommencez la connexion', 'code expiré, recommencez la connexion'],
  ])('a finish failing with %j shows %j', async (error, shown) => {
    const control = host({ login_begin: { value: device }, login_finish: { error } });
    const store = createStore();
    const actions = createActions(store);
    await actions.startSignIn();
    // Only the player's cancel closes the screen; the failure leaves it as it is.
    expect(store.get()).toMatchObject({ loginError: shown, signingIn: true, device: null, busy: false, errorText: '' });
    expect(control.calls.find((call) => call.name === 'login_finish')?.args).toEqual({ code: device });
    expect(control.calls.some((call) => call.name === 'plugin:opener|open_url')).toBe(true);
    expect(control.violations).toEqual([]);
  });

  it('cancels at once, and a late cancellation text of that run shows nothing', async () => {
    host({ login_begin: { value: device }, login_finish: { error: 'connexion annulée', delayMs: 0 } });
    const store = createStore();
    const actions = createActions(store);
    const run = actions.startSignIn();
    actions.cancelSignIn();
    expect(store.get().signingIn).toBe(false);
    await run;
    expect(store.get()).toMatchObject({ signingIn: false, loginError: '', errorText: '' });
  });

  it('a run the player cancelled never signs in, even when its finish then succeeds, and the core forgets it', async () => {
    const control = host({ login_begin: { value: device }, login_finish: { value: player, delayMs: 0 }, logout: { value: null } });
    const store = createStore();
    const actions = createActions(store);
    const run = actions.startSignIn();
    actions.cancelSignIn();
    await run;
    expect(store.get()).toMatchObject({ player: null, signingIn: false, loginError: '', device: null, busy: false });
    // The cancel came after the core had kept the sign-in: the next start must not sign in.
    expect(coreCalls(control)).toEqual(['login_begin', 'login_cancel', 'login_finish', 'logout']);
    expect(control.violations).toEqual([]);
  });

  it('a cancelled run whose success comes after a newer run began leaves the newer run alone', async () => {
    const control = host({ login_begin: { value: device }, login_finish: [{ value: player, delayMs: 5 }, { pending: true }] });
    const store = createStore();
    const actions = createActions(store);
    const first = actions.startSignIn();
    actions.cancelSignIn();
    void actions.startSignIn();
    await first;
    expect(coreCalls(control)).not.toContain('logout');
  });

  it('signs in: the player is set and the screen closes', async () => {
    host({ login_begin: { value: device }, login_finish: { value: player } });
    const store = createStore();
    await createActions(store).startSignIn();
    expect(store.get()).toMatchObject({ player, signingIn: false, loginError: '' });
  });
});
