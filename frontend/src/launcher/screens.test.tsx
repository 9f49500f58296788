import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { readCommandTable } from '../../testing/commandTable';
import { installFakeHost, removeFakeHost } from '../../testing/fakeHost';
import { LangProvider } from '../i18n';
import { createActions, launchHoldMs } from './actions';
import { displayAddress, formatCountdown, LoginScreen } from './LoginScreen';
import { createStore } from './store';

describe('sign-in screen', () => {
  let root: HTMLElement;
  beforeEach(() => {
    vi.useFakeTimers();
    root = document.createElement('div');
    document.body.appendChild(root);
  });
  afterEach(() => {
    render(null, root);
    root.remove();
    vi.useRealTimers();
  });

  it.each([
    ['https://www.microsoft.com/link/', 'www.microsoft.com/link'],
    ['http://microsoft.com/devicelogin', 'microsoft.com/devicelogin'],
    ['microsoft.com/link//', 'microsoft.com/link/'],
  ])('shows %s as %s', (uri, shown) => {
    expect(displayAddress(uri)).toBe(shown);
  });

  it.each([
    [900, '15:00'],
    [899, '14:59'],
    [7, '0:07'],
    [0, '0:00'],
  ])('counts %d s as %s', (seconds, text) => {
    expect(formatCountdown(seconds)).toBe(text);
  });

  it('counts down once a second from the code expiry, and Escape cancels', () => {
    const onCancel = vi.fn();
    const device = { user_code: 'ABCD-1234', device_code: 'd', verification_uri: 'https://www.microsoft.com/link/', interval: 5, expires_in: 900 };
    void act(() => {
      render(
        <LangProvider>
          <LoginScreen device={device} error="" onRetry={() => undefined} onCancel={onCancel} />
        </LangProvider>,
        root,
      );
    });
    const wait = () => root.querySelector('.login-wait')?.textContent;
    expect(wait()).toContain('15:00');
    expect(root.querySelector('.login-code')?.textContent).toBe('ABCD-1234');
    void act(() => {
      vi.advanceTimersByTime(1000);
    });
    expect(wait()).toContain('14:59');
    void act(() => {
      vi.advanceTimersByTime(60_000);
    });
    expect(wait()).toContain('13:59');
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(onCancel).toHaveBeenCalledTimes(1);
  });
});

describe('Play', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
    removeFakeHost();
  });

  it.each([
    ['answers at once', 0, launchHoldMs],
    ['takes 20 s', 20_000, 20_000],
  ])('stays launching while the launch %s: %d ms → %d ms', async (_, answerMs, holdMs) => {
    installFakeHost({ commands: readCommandTable(), answers: { launch_game: { value: 'Jeu lancé sans attestation', delayMs: answerMs } } });
    const store = createStore();
    const actions = createActions(store);
    void actions.launch();
    await vi.advanceTimersByTimeAsync(holdMs - 1);
    expect(store.get().launching).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    expect(store.get()).toMatchObject({ launching: false, errorText: 'Jeu lancé sans attestation' });
    expect(window.__fakeHost?.calls.at(-1)?.args).toEqual({ ramMb: 4096 });
  });
});
