// Small rules of the chat window: labels, counters, chips, avatars and what a send does.
import type { Chip, Conversation } from './chatTypes';

export const defaultMaxLength = 1024;
export const reportReasons = ['harcelement', 'spam', 'inapproprie', 'autre'] as const;

// A hidden tab's counter.
export const unreadText = (unread: number): string => (unread > 99 ? '99+' : String(unread));

// The catalogue key or the name a conversation goes by.
export function conversationLabel(conversation: Conversation, t: (key: string) => string): string {
  if (conversation.kind === 'public') return t('chat.general');
  return conversation.name ?? '?';
}

// Reaction items are shown without their first "minecraft:".
export const itemLabel = (item: string): string => item.replace('minecraft:', '');

const staffBadge = /^(owner|propri[ée]taire|fondateur|founder|mod[ée]rat(eur|rice|or)|admin(istrat(eur|rice|or))?|staff)$/i;

export const shownBadges = (badges: readonly Chip[] | undefined): Chip[] =>
  (badges ?? []).filter((badge) => typeof badge.label === 'string' && staffBadge.test(badge.label.trim()));

// The background hue of a sender's initial, from the code points of the name.
export function avatarHue(name: string): number {
  let hue = 0;
  for (const character of name) hue = (hue * 31 + character.charCodeAt(0)) % 360;
  return hue;
}

// The first code point, as the hue counts them.
export const initialOf = (name: string): string => (String.fromCodePoint(name.codePointAt(0) ?? 32).trim()).toUpperCase();

export type SendStep = 'nothing' | 'command' | 'confirm' | 'send';

// What pressing Send does with the typed text.
export function sendStep(typed: string, vanished: boolean, kind: string): SendStep {
  const text = typed.trim();
  if (text === '') return 'nothing';
  if (text.startsWith('/')) return 'command';
  return vanished && kind === 'public' ? 'confirm' : 'send';
}
