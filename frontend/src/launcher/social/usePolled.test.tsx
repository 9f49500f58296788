import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { pollPeriodMs, usePolled } from './usePolled';

let visibility: DocumentVisibilityState = 'visible';

function Probe({ fetch, seen }: { fetch: () => Promise<string>; seen: (state: { data: string | null; failed: boolean }) => void }) {
  const { data, failed } = usePolled(fetch);
  seen({ data, failed });
  return null;
}

describe('usePolled', () => {
  let root: HTMLElement;
  beforeEach(() => {
    vi.useFakeTimers();
    visibility = 'visible';
    vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    root = document.createElement('div');
  });
  afterEach(() => {
    render(null, root);
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  it('fetches at once and each minute while visible, skips hidden ticks, and stops when gone', async () => {
    const fetch = vi.fn(() => Promise.resolve('ok'));
    const states: { data: string | null; failed: boolean }[] = [];
    await act(() => {
      render(<Probe fetch={fetch} seen={(state) => states.push(state)} />, root);
    });
    await act(async () => { await vi.advanceTimersByTimeAsync(0); });
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(states.at(-1)).toEqual({ data: 'ok', failed: false });
    visibility = 'hidden';
    await act(async () => { await vi.advanceTimersByTimeAsync(pollPeriodMs * 2); });
    expect(fetch).toHaveBeenCalledTimes(1);
    // Becoming visible does not fetch by itself; the next tick does.
    visibility = 'visible';
    await act(async () => { await vi.advanceTimersByTimeAsync(pollPeriodMs - 1); });
    expect(fetch).toHaveBeenCalledTimes(1);
    await act(async () => { await vi.advanceTimersByTimeAsync(1); });
    expect(fetch).toHaveBeenCalledTimes(2);
    render(null, root);
    await act(async () => { await vi.advanceTimersByTimeAsync(pollPeriodMs * 3); });
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  it('keeps the last data after a failure and clears the failure on the next success', async () => {
    const answers = [() => Promise.resolve('one'), () => Promise.reject(new Error('réseau')), () => Promise.resolve('two')];
    const fetch = vi.fn(() => (answers.shift() ?? (() => Promise.resolve('later')))());
    const states: { data: string | null; failed: boolean }[] = [];
    await act(() => {
      render(<Probe fetch={fetch} seen={(state) => states.push(state)} />, root);
    });
    await act(async () => { await vi.advanceTimersByTimeAsync(0); });
    await act(async () => { await vi.advanceTimersByTimeAsync(pollPeriodMs); });
    expect(states.at(-1)).toEqual({ data: 'one', failed: true });
    await act(async () => { await vi.advanceTimersByTimeAsync(pollPeriodMs); });
    expect(states.at(-1)).toEqual({ data: 'two', failed: false });
  });
});
