import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

export const pollPeriodMs = 60_000;

export const pageVisible = () => document.visibilityState === 'visible';

// Fetches at once, then at every tick while the page is visible: a hidden page skips the
// tick. A success replaces the data and clears `failed`; a failure sets it and keeps the
// data. The timer stops when the view goes away; a new `fetch` starts over at once.
export function usePolled<T>(fetch: () => Promise<T>): { data: T | null; failed: boolean; refresh: () => void } {
  const [data, setData] = useState<T | null>(null);
  const [failed, setFailed] = useState(false);
  const current = useRef(fetch);
  current.current = fetch;
  const alive = useRef(true);

  const refresh = useCallback(() => {
    const asked = current.current;
    asked().then(
      (value) => {
        if (!alive.current || asked !== current.current) return;
        setData(value);
        setFailed(false);
      },
      () => {
        if (alive.current && asked === current.current) setFailed(true);
      },
    );
  }, []);

  useEffect(() => {
    alive.current = true;
    refresh();
    const timer = setInterval(() => {
      if (pageVisible()) refresh();
    }, pollPeriodMs);
    return () => {
      alive.current = false;
      clearInterval(timer);
    };
  }, [fetch, refresh]);

  return { data, failed, refresh };
}
