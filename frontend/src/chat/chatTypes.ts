// What the game publishes on the `chat` topic, as the chat window reads it.
import { bool, defined, isObject, list, num, text, type Json } from '../tools/read';

export interface ChatTopic {
  available?: boolean;
  tabs?: Conversation[];
  maxLength?: number;
  self?: string;
  map?: unknown;
  vanish?: unknown;
}

export interface Conversation {
  id: number;
  kind: string;
  name?: string;
  unread?: number;
  messages?: ChatEntry[];
}

export interface Chip {
  label: string;
  color: string;
}

export interface Reaction {
  item: string;
  count: number;
  mine?: boolean;
}

export interface ChatEntry {
  id: number;
  // TEXT, IMAGE or SYSTEM.
  type: string;
  text: string;
  from: string;
  mine?: boolean;
  at: number;
  uuid?: string;
  grade?: Chip;
  badges?: Chip[];
  reply?: { id: number; from: string; text: string };
  reactions?: Reaction[];
  reportable?: boolean;
}

function readChip(raw: unknown): Chip | undefined {
  if (!isObject(raw)) return undefined;
  const label = text(raw.label);
  const color = text(raw.color);
  return label === undefined || color === undefined ? undefined : { label, color };
}

function readReaction(raw: unknown): Reaction[] {
  if (!isObject(raw)) return [];
  const item = text(raw.item);
  const count = num(raw.count);
  return item === undefined || count === undefined ? [] : [defined<Reaction>({ item, count, mine: bool(raw.mine) })];
}

function readReply(raw: unknown): ChatEntry['reply'] {
  if (!isObject(raw)) return undefined;
  const id = num(raw.id);
  return id === undefined ? undefined : { id, from: text(raw.from) ?? '', text: text(raw.text) ?? '' };
}

// An entry without a numeric id and time is left out.
function readEntry(raw: unknown): ChatEntry[] {
  if (!isObject(raw)) return [];
  const id = num(raw.id);
  const at = num(raw.at);
  if (id === undefined || at === undefined) return [];
  return [
    defined<ChatEntry>({
      id,
      at,
      type: text(raw.type) ?? 'TEXT',
      text: text(raw.text) ?? '',
      from: text(raw.from) ?? '',
      mine: bool(raw.mine),
      uuid: text(raw.uuid),
      grade: readChip(raw.grade),
      badges: Array.isArray(raw.badges) ? list(raw.badges).flatMap((badge) => readChip(badge) ?? []) : undefined,
      reply: readReply(raw.reply),
      reactions: Array.isArray(raw.reactions) ? list(raw.reactions).flatMap(readReaction) : undefined,
      reportable: bool(raw.reportable),
    }),
  ];
}

function readConversation(raw: unknown): Conversation[] {
  if (!isObject(raw)) return [];
  const id = num(raw.id);
  if (id === undefined) return [];
  return [
    defined<Conversation>({
      id,
      kind: text(raw.kind) ?? '',
      name: text(raw.name),
      unread: num(raw.unread),
      messages: list(raw.messages).flatMap(readEntry),
    }),
  ];
}

// The chat message with every member of its own type; null for anything but an object.
export function readChat(raw: unknown): ChatTopic | null {
  if (!isObject(raw)) return null;
  const topic: Json = raw;
  return defined<ChatTopic>({
    available: bool(topic.available),
    tabs: Array.isArray(topic.tabs) ? list(topic.tabs).flatMap(readConversation) : undefined,
    maxLength: num(topic.maxLength),
    self: text(topic.self),
    map: topic.map,
    vanish: topic.vanish,
  });
}
