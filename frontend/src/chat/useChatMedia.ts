// The chat's requests to the game for pictures, positions and reports, and the answers that
// come back as "bridge-chat-media" events, for as long as one conversation body is shown.
import { createContext } from 'preact';
import { useContext, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { listen, type Unlisten } from '../hostApi';
import { bridgeSend } from '../tools/bridge';
import { applyMediaEvent, emptyMedia, type MediaState } from './media';
import { mapKey, type Position } from './places';

export interface ChatMediaActions {
  requestImage: (mediaKey: string) => void;
  requestMap: (position: Position) => void;
  requestAvatar: (uuid: string) => void;
  requestIcons: () => void;
  addWaypoint: (position: Position, sender: string) => void;
  loadPhotos: () => void;
  react: (messageId: number, item: string) => void;
  report: (messageId: number, reason: string) => void;
  openMap: (position: Position) => void;
  sharePhoto: (conversationId: number, name: string) => Promise<boolean>;
}

export interface ChatMedia extends ChatMediaActions {
  state: MediaState;
}

const send = (payload: Record<string, unknown>) => bridgeSend('chat', payload);

export function useChatMedia(): ChatMedia {
  const [state, setState] = useState<MediaState>(emptyMedia);
  const requested = useRef(new Set<string>());
  // The keyed requests made before the host confirmed that this window listens for the
  // answers (the rows ask as they first draw, before this body's own effects run); null
  // once it listens. A request sent earlier could be answered into no listener, and it is
  // never asked again.
  const waiting = useRef<Record<string, unknown>[] | null>([]);

  useEffect(() => {
    let live = true;
    let stop: Unlisten | undefined;
    listen<unknown>('bridge-chat-media', (event) => {
      if (live) setState((before) => applyMediaEvent(before, event.payload, requested.current));
    }).then(
      (unlisten) => {
        if (!live) {
          unlisten();
          return;
        }
        stop = unlisten;
        const queued = waiting.current ?? [];
        waiting.current = null;
        for (const payload of queued) void send(payload);
      },
      () => undefined,
    );
    return () => {
      live = false;
      stop?.();
    };
  }, []);

  const actions = useMemo<ChatMediaActions>(() => {
    // A keyed request goes out once while the body lives, whatever became of it, and only
    // once the answers have a listener.
    const once = (key: string, payload: Record<string, unknown>) => {
      if (requested.current.has(key)) return;
      requested.current.add(key);
      if (waiting.current === null) void send(payload);
      else waiting.current.push(payload);
    };
    return {
      requestImage: (mediaKey) => {
        once(`image:${mediaKey}`, { op: 'image', media: mediaKey });
      },
      requestMap: (position) => {
        once(`map:${mapKey(position)}`, { op: 'map', dim: position.dim, x: position.x, z: position.z });
      },
      requestAvatar: (uuid) => {
        once(`avatar:${uuid}`, { op: 'avatar', uuid });
      },
      requestIcons: () => {
        once('reactions', { op: 'reactionIcons' });
      },
      addWaypoint: ({ dim, x, y, z }, sender) => void send({ op: 'waypoint', dim, x, y, z, sender }),
      loadPhotos: () => {
        setState((before) => ({ ...before, photos: null }));
        void send({ op: 'photos' });
      },
      react: (message, item) => void send({ op: 'react', message, item }),
      report: (message, reason) => void send({ op: 'report', message, reason }),
      openMap: ({ dim, x, y, z }) => void send({ op: 'openMap', dim, x, y, z }),
      sharePhoto: (id, name) => {
        setState((before) => ({ ...before, shared: null }));
        return send({ op: 'sharePhoto', id, name });
      },
    };
  }, []);

  return useMemo(() => ({ ...actions, state }), [actions, state]);
}

export const ChatMediaContext = createContext<ChatMedia | null>(null);

export function useMedia(): ChatMedia {
  const media = useContext(ChatMediaContext);
  if (media === null) throw new Error('useMedia hors du corps de conversation');
  return media;
}
