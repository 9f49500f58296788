// The message log cut into day separators and groups of one sender's messages.
import type { ChatEntry } from './chatTypes';

export const groupGapMs = 300_000;

export interface DayItem {
  kind: 'day';
  key: string;
  at: number;
}

export interface GroupItem {
  kind: 'group';
  key: string;
  system: boolean;
  messages: ChatEntry[];
}

export type LogItem = DayItem | GroupItem;

const dayText = (date: Date) => `${String(date.getFullYear())}-${String(date.getMonth() + 1)}-${String(date.getDate())}`;

// Whether a date holds the time: a game may send one beyond the dates' range (±8.64e15 ms).
export const datable = (at: number): boolean => !Number.isNaN(new Date(at).getTime());

// The local calendar date of a time; an empty text for a time no date holds.
export function dayOf(at: number): string {
  return datable(at) ? dayText(new Date(at)) : '';
}

export function groupMessages(messages: readonly ChatEntry[]): LogItem[] {
  const items: LogItem[] = [];
  const seen = new Set<string>();
  // Keys stay unique even when the game repeats an id (notices without one, for example).
  const keyOf = (prefix: string, id: number, index: number) => {
    const key = `${prefix}${String(id)}`;
    const unique = seen.has(key) ? `${key}#${String(index)}` : key;
    seen.add(unique);
    return unique;
  };
  let day = '';
  let group: GroupItem | null = null;
  for (const [index, message] of messages.entries()) {
    const messageDay = dayOf(message.at);
    // A message whose time no date holds stays under the separator before it.
    if (messageDay !== '' && messageDay !== day) {
      items.push({ kind: 'day', key: keyOf('day-', message.id, index), at: message.at });
      day = messageDay;
      group = null;
    }
    const last = group?.messages[group.messages.length - 1];
    if (
      group !== null &&
      last !== undefined &&
      !group.system &&
      message.type !== 'SYSTEM' &&
      message.from === last.from &&
      message.mine === last.mine &&
      message.at - last.at < groupGapMs
    ) {
      group.messages.push(message);
    } else {
      group = { kind: 'group', key: keyOf('group-', message.id, index), system: message.type === 'SYSTEM', messages: [message] };
      items.push(group);
    }
  }
  return items;
}

export type DayName = 'today' | 'yesterday' | 'date';

// Yesterday is the calendar date before today's, whatever the length of the days between
// (a clock change makes one 23 or 25 hours long).
export function dayName(at: number, now: number): DayName {
  const day = dayOf(at);
  if (day === '') return 'date';
  const today = new Date(now);
  if (day === dayText(today)) return 'today';
  const before = new Date(today.getFullYear(), today.getMonth(), today.getDate() - 1);
  return day === dayText(before) ? 'yesterday' : 'date';
}

export type BubbleShape = 'single' | 'first' | 'mid' | 'last';

export function bubbleShape(index: number, count: number): BubbleShape {
  if (count === 1) return 'single';
  if (index === 0) return 'first';
  return index === count - 1 ? 'last' : 'mid';
}
