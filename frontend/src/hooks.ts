import { useEffect, useRef, useState } from 'preact/hooks';
import { listen, type Unlisten } from './hostApi';

// Calls `handler` with the payload of every delivery of `event` while the component is
// mounted; stops listening on unmount, also when the listen answers after it. The handler
// states the payload type it expects.
export function useHostEvent(event: string, handler: (payload: never) => void): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => {
    let stop: Unlisten | undefined;
    let gone = false;
    listen<never>(event, (delivery) => {
      latest.current(delivery.payload);
    }).then(
      (unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      },
      () => undefined,
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, [event]);
}

interface Subscribable<S> {
  get: () => S;
  subscribe: (listener: (state: S) => void) => () => void;
}

// The store's state, re-rendering on each change while mounted.
export function useStoreState<S>(store: Subscribable<S>): S {
  const [state, setState] = useState(store.get);
  useEffect(() => {
    setState(store.get());
    return store.subscribe(setState);
  }, [store]);
  return state;
}
