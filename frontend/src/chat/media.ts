// The game's answers to the chat's picture, position and report requests, held for one
// conversation body.
import type { Position } from './places';

export interface MediaEntry {
  data: string | null;
  failed: boolean;
}

export interface Photo {
  name: string;
  thumb: string | null;
}

export interface Shared {
  name: string;
  ok: boolean;
  error: string | null;
}

export interface Icon {
  item: string;
  data: string | null;
}

export interface MediaState {
  media: ReadonlyMap<string, MediaEntry>;
  photos: Photo[] | null;
  shared: Shared | null;
  waypoints: ReadonlyMap<string, boolean>;
  me: Position | null;
  avatars: ReadonlyMap<string, string | null>;
  icons: Icon[];
  reports: ReadonlyMap<string, boolean>;
}

export const emptyMedia: MediaState = {
  media: new Map(),
  photos: null,
  shared: null,
  waypoints: new Map(),
  me: null,
  avatars: new Map(),
  icons: [],
  reports: new Map(),
};

// The page loads no address the game names: a picture is only ever a data: URL of a raster
// image that the page writes itself from the game's base64 payload.
const pictureData = /^data:image\/(png|jpeg|gif|webp);base64,([A-Za-z0-9+/]+={0,2})$/;

export function safePicture(data: unknown): string | null {
  if (typeof data !== 'string') return null;
  const match = pictureData.exec(data);
  if (match === null) return null;
  return `data:image/${match[1] ?? 'png'};base64,${match[2] ?? ''}`;
}

const text = (value: unknown): string | null => (typeof value === 'string' ? value : null);
const integer = (value: unknown): number | null => (typeof value === 'number' && Number.isFinite(value) ? value : null);
const withEntry = <V>(map: ReadonlyMap<string, V>, key: string, value: V): Map<string, V> => new Map(map).set(key, value);

// The state after one "bridge-chat-media" payload. Pictures are kept only for the keys this
// body asked for (`requested`): a picture nobody asked for is never shown.
export function applyMediaEvent(state: MediaState, payload: unknown, requested: ReadonlySet<string>): MediaState {
  if (typeof payload !== 'object' || payload === null) return state;
  const event = payload as Record<string, unknown>;
  const key = text(event.key);
  switch (event.kind) {
    case 'image':
    case 'map': {
      const mediaKey = key === null ? null : `${event.kind}:${key}`;
      if (mediaKey === null || !requested.has(mediaKey)) return state;
      const data = event.failed === true ? null : safePicture(event.data);
      return { ...state, media: withEntry(state.media, mediaKey, { data, failed: data === null }) };
    }
    case 'avatar': {
      if (key === null || !requested.has(`avatar:${key}`)) return state;
      const data = event.failed === true ? null : safePicture(event.data);
      return { ...state, avatars: withEntry(state.avatars, key, data) };
    }
    case 'photos': {
      const items = Array.isArray(event.items) ? (event.items as unknown[]) : [];
      const photos = items.flatMap((item): Photo[] => {
        if (typeof item !== 'object' || item === null) return [];
        const entry = item as Record<string, unknown>;
        const name = text(entry.name);
        return name === null ? [] : [{ name, thumb: safePicture(entry.thumb) }];
      });
      return { ...state, photos };
    }
    case 'shared': {
      const name = text(event.name);
      if (name === null) return state;
      return { ...state, shared: { name, ok: event.ok === true, error: text(event.error) } };
    }
    case 'waypoint':
      return key === null ? state : { ...state, waypoints: withEntry(state.waypoints, key, event.ok === true) };
    case 'report':
      return key === null ? state : { ...state, reports: withEntry(state.reports, key, event.ok === true) };
    case 'me': {
      const dim = text(event.dim);
      const [x, y, z] = [integer(event.x), integer(event.y), integer(event.z)];
      if (dim === null || x === null || y === null || z === null) return state;
      return { ...state, me: { dim, x, y, z } };
    }
    case 'reactions': {
      const list = Array.isArray(event.icons) ? (event.icons as unknown[]) : [];
      const icons = list.flatMap((icon): Icon[] => {
        if (typeof icon !== 'object' || icon === null) return [];
        const entry = icon as Record<string, unknown>;
        const item = text(entry.item);
        return item === null ? [] : [{ item, data: safePicture(entry.data) }];
      });
      return { ...state, icons };
    }
    default:
      return state;
  }
}
