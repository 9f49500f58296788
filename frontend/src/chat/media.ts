// The game's answers to the chat's picture, position and report requests, held for one
// conversation body.
import { isObject, list, num, text } from '../tools/read';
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

// The entries of a list that carry a name (under `nameKey`) and perhaps a picture.
function namedPictures(raw: unknown, nameKey: string, pictureKey: string): [string, string | null][] {
  return list(raw).flatMap((entry): [string, string | null][] => {
    if (!isObject(entry)) return [];
    const name = text(entry[nameKey]);
    return name === undefined ? [] : [[name, safePicture(entry[pictureKey])]];
  });
}
const withEntry = <V>(map: ReadonlyMap<string, V>, key: string, value: V): Map<string, V> => new Map(map).set(key, value);

// The state after one "bridge-chat-media" payload. Pictures are kept only for the keys this
// body asked for (`requested`): a picture nobody asked for is never shown.
export function applyMediaEvent(state: MediaState, payload: unknown, requested: ReadonlySet<string>): MediaState {
  if (!isObject(payload)) return state;
  const event = payload;
  const key = text(payload.key) ?? null;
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
    case 'photos':
      return { ...state, photos: namedPictures(event.items, 'name', 'thumb').map(([name, thumb]) => ({ name, thumb })) };
    case 'shared': {
      const name = text(event.name);
      if (name === undefined) return state;
      return { ...state, shared: { name, ok: event.ok === true, error: text(event.error) ?? null } };
    }
    case 'waypoint':
      return key === null ? state : { ...state, waypoints: withEntry(state.waypoints, key, event.ok === true) };
    case 'report':
      return key === null ? state : { ...state, reports: withEntry(state.reports, key, event.ok === true) };
    case 'me': {
      const dim = text(event.dim);
      const [x, y, z] = [num(event.x), num(event.y), num(event.z)];
      if (dim === undefined || x === undefined || y === undefined || z === undefined) return state;
      return { ...state, me: { dim, x, y, z } };
    }
    case 'reactions':
      return { ...state, icons: namedPictures(event.icons, 'item', 'data').map(([item, data]) => ({ item, data })) };
    default:
      return state;
  }
}
