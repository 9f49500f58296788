import { useEffect } from 'preact/hooks';

export const gameCheckMs = 2000;

// The core hides the launcher window while a game runs, but the tray brings it back: the
// window asks whether a game runs when it opens and each time it shows again, then every 2 s
// while it shows during a game, until the game has ended.
export function useGameWatch(running: boolean, check: () => Promise<void>): void {
  useEffect(() => {
    const onShow = () => {
      if (document.visibilityState === 'visible') void check();
    };
    onShow();
    document.addEventListener('visibilitychange', onShow);
    return () => {
      document.removeEventListener('visibilitychange', onShow);
    };
  }, [check]);

  useEffect(() => {
    if (!running) return undefined;
    const timer = setInterval(() => {
      if (document.visibilityState === 'visible') void check();
    }, gameCheckMs);
    return () => {
      clearInterval(timer);
    };
  }, [running, check]);
}
