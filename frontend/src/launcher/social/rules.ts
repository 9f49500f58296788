// What the friends panel and the news cards read from the hub's answers, and their rules.

// A list from the hub or the game: anything that is not an array reads as empty.
export function listOf(value: unknown): unknown[] {
  return Array.isArray(value) ? (value as unknown[]) : [];
}

export function recordOf(value: unknown): Record<string, unknown> | null {
  return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as Record<string, unknown>) : null;
}

export const textOf = (value: unknown): string => (typeof value === 'string' ? value : '');

// https, then the operator's domain itself or one of its subdomains, then "/" or the end.
export function linkAllowed(url: string, domain: string | null): boolean {
  if (domain === null || domain === '') return false;
  const pattern = domain.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  return new RegExp(`^https:\\/\\/([a-z0-9-]+\\.)*${pattern}(\\/|$)`, 'i').test(url);
}

export interface Friend {
  uuid: string;
  name: string;
  online: boolean;
  server: string | null;
}

// The friends of the hub's list that have a name; the others are left out.
export function friendsOf(value: unknown): Friend[] {
  const friends: Friend[] = [];
  for (const item of listOf(value)) {
    const entry = recordOf(item);
    if (entry === null || textOf(entry.name) === '') continue;
    const server = textOf(entry.server);
    friends.push({ uuid: textOf(entry.uuid), name: textOf(entry.name), online: entry.online === true, server: server === '' ? null : server });
  }
  return friends;
}

// The hue of a friend's avatar: the first six characters of the UUID read as hexadecimal,
// modulo 360 (0 when they are not hexadecimal).
export function avatarHue(uuid: string): number {
  const head = uuid.slice(0, 6);
  if (!/^[0-9a-f]+$/i.test(head)) return 0;
  return parseInt(head, 16) % 360;
}

// "lobby-survie_2" → "Lobby survie 2".
export function serverLabel(server: string): string {
  return server.charAt(0).toUpperCase() + server.slice(1).replace(/[-_]/g, ' ');
}

export type Collapsed = Partial<Record<'on' | 'off', boolean>>;

// The stored collapsed groups; anything unreadable collapses nothing.
export function readCollapsed(text: string | null): Collapsed {
  if (text === null) return {};
  try {
    const value = recordOf(JSON.parse(text));
    return value === null ? {} : { on: value.on === true, off: value.off === true };
  } catch {
    return {};
  }
}

export interface NewsItem {
  url: string;
  cover: string;
  category: string;
  date: string;
  title: string;
  description: string;
}

export interface Feed {
  news: NewsItem | null;
  photo: { page: string; url: string; caption: string; author: string } | null;
  server: { online: boolean; players: number; max: number };
}

const numberOf = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

// The hub's launcher feed as the cards show it: only the first news item is kept.
export function feedOf(value: unknown): Feed {
  const feed = recordOf(value) ?? {};
  const first = recordOf(listOf(feed.news)[0]);
  const photo = recordOf(feed.photo);
  const server = recordOf(feed.server) ?? {};
  return {
    news: first === null ? null : {
      url: textOf(first.url),
      cover: textOf(first.cover),
      category: textOf(first.category),
      date: textOf(first.date),
      title: textOf(first.title),
      description: textOf(first.description),
    },
    photo: photo === null ? null : { page: textOf(photo.page), url: textOf(photo.url), caption: textOf(photo.caption), author: textOf(photo.author) },
    server: { online: server.online === true, players: numberOf(server.players), max: numberOf(server.max) },
  };
}

// A news date as day number and long month name; a date the parser cannot read shows nothing.
export function newsDate(date: string, bcp47: string): string {
  const parsed = new Date(date);
  if (date === '' || Number.isNaN(parsed.getTime())) return '';
  return parsed.toLocaleDateString(bcp47, { day: 'numeric', month: 'long' });
}
