// The tool windows' road to the running game, through the launcher's bridge.
import { useEffect, useRef, useState } from 'preact/hooks';
import { bridgeSendCommand, bridgeState, gameLaunched } from '../commands';
import { listen, type Unlisten } from '../hostApi';

export type GameStatus = 'live' | 'loading' | 'off';

// A topic that pushes many messages a second is drawn at most once a frame: the newest one.
const frameMs = 16;

// The message held for `topic`, then every message the launcher pushes for it (null while
// no game is linked). `onMessage` sees every value, also those never drawn.
export function useBridgeTopic<T>(topic: string, onMessage?: (value: T | null) => void): T | null {
  const [value, setValue] = useState<T | null>(null);
  const handler = useRef(onMessage);
  handler.current = onMessage;

  useEffect(() => {
    let live = true;
    let stop: Unlisten | undefined;
    let newest: T | null = null;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const take = (next: unknown) => {
      if (!live) return;
      newest = (next ?? null) as T | null;
      handler.current?.(newest);
      timer ??= setTimeout(() => {
        timer = undefined;
        if (live) setValue(newest);
      }, frameMs);
    };
    setValue(null);
    bridgeState(topic).then(take, () => undefined);
    listen<unknown>(`bridge-${topic}`, (event) => {
      take(event.payload);
    }).then(
      (unlisten) => {
        if (live) stop = unlisten;
        else unlisten();
      },
      () => undefined,
    );
    return () => {
      live = false;
      if (timer !== undefined) clearTimeout(timer);
      stop?.();
    };
  }, [topic]);

  return value;
}

export const gamePollMs = 2000;

// Live while a message is held; otherwise the game is asked about at once and then every
// 2 s: loading while one runs, off when none does or the question fails.
export function useGameStatus(hasMessage: boolean): GameStatus {
  const [launched, setLaunched] = useState(false);

  useEffect(() => {
    if (hasMessage) return undefined;
    let live = true;
    const ask = () => {
      gameLaunched().then(
        (answer) => {
          if (live) setLaunched(answer);
        },
        () => {
          if (live) setLaunched(false);
        },
      );
    };
    ask();
    const timer = setInterval(ask, gamePollMs);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [hasMessage]);

  if (hasMessage) return 'live';
  return launched ? 'loading' : 'off';
}

// Hands a message to the game; true when a linked game took it. Never rejects.
export function bridgeSend(topic: string, payload: Record<string, unknown>): Promise<boolean> {
  return bridgeSendCommand(topic, payload).then(
    (sent) => sent,
    () => false,
  );
}
