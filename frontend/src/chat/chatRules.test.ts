import { describe, expect, it } from 'vitest';
import { tabAfterKey } from '../tabKeys';
import { avatarHue, initialOf, sendStep, shownBadges, unreadText } from './chatRules';
import type { ChatEntry } from './chatTypes';
import { formatText } from './formatting';
import { dayName, groupMessages, type LogItem } from './grouping';

const at = (text: string) => new Date(text).getTime();
const entry = (id: number, when: string, from = 'Lou', more: Partial<ChatEntry> = {}): ChatEntry => ({
  id,
  type: 'TEXT',
  text: `m${String(id)}`,
  from,
  mine: false,
  at: at(when),
  ...more,
});
const shape = (items: LogItem[]) => items.map((item) => (item.kind === 'day' ? item.key : item.messages.map((m) => m.id)));

describe('message groups', () => {
  it.each([
    ['299 s apart share a group', [entry(1, '2026-12-18T10:00:00'), entry(2, '2026-12-18T10:04:59')], ['day-1', [1, 2]]],
    ['300 s apart do not', [entry(1, '2026-12-18T10:00:00'), entry(2, '2026-12-18T10:05:00')], ['day-1', [1], [2]]],
    ['another sender splits', [entry(1, '2026-12-18T10:00:00'), entry(2, '2026-12-18T10:00:01', 'Max')], ['day-1', [1], [2]]],
    ['the player\'s own message splits', [entry(1, '2026-12-18T10:00:00'), entry(2, '2026-12-18T10:00:01', 'Lou', { mine: true })], ['day-1', [1], [2]]],
    [
      'a notice stands alone and splits',
      [entry(1, '2026-12-18T10:00:00'), entry(2, '2026-12-18T10:00:01', 'Lou', { type: 'SYSTEM' }), entry(3, '2026-12-18T10:00:02')],
      ['day-1', [1], [2], [3]],
    ],
    [
      '23:59 and 00:01 of the next day, with a separator',
      [entry(1, '2026-12-17T23:59:00'), entry(2, '2026-12-18T00:01:00')],
      ['day-1', [1], 'day-2', [2]],
    ],
    [
      'a time no date holds stays under the day before it',
      [entry(1, '2026-12-18T10:00:00'), { ...entry(2, '2026-12-18T10:00:01'), at: 1e16 }, entry(3, '2026-12-18T10:00:02')],
      ['day-1', [1], [2, 3]],
    ],
    ['repeated ids keep keys apart', [entry(0, '2026-12-18T10:00:00', 'A'), entry(0, '2026-12-18T10:00:00', 'B')], ['day-0', [0], [0]]],
  ])('%s', (_case, messages, expected) => {
    expect(shape(groupMessages(messages))).toEqual(expected);
  });

  it('gives every item its own key', () => {
    const items = groupMessages([entry(0, '2026-12-18T10:00:00', 'A'), entry(0, '2026-12-18T10:00:00', 'B')]);
    expect(new Set(items.map((item) => item.key)).size).toBe(items.length);
  });

  it.each([
    ['2026-12-18T00:00:00', 'today'],
    ['2026-12-17T23:59:59', 'yesterday'],
    ['2026-12-16T12:00:00', 'date'],
    ['+275760-09-14T00:00:00Z', 'date'],
  ])('a message of %s is %s', (when, name) => {
    expect(dayName(when.startsWith('+') ? 1e16 : at(when), at('2026-12-18T15:00:00'))).toBe(name);
  });

  // Days that a clock change makes 23 or 25 hours long: yesterday is the calendar date before
  // today's, never the date 24 hours ago.
  it.each([
    ['after a 23-hour day, that day', '2026-03-29T12:00:00', '2026-03-30T00:30:00', 'yesterday'],
    ['after a 23-hour day, the day before it', '2026-03-28T23:00:00', '2026-03-30T00:30:00', 'date'],
    ['after a 25-hour day, that day', '2026-10-25T00:10:00', '2026-10-26T23:50:00', 'yesterday'],
    ['late on the day after a 25-hour day, that very day', '2026-10-26T00:10:00', '2026-10-26T23:50:00', 'today'],
  ])('in Paris, %s', (_case, when, now, name) => {
    const zone = process.env.TZ;
    process.env.TZ = 'Europe/Paris';
    try {
      expect(dayName(at(when), at(now))).toBe(name);
    } finally {
      process.env.TZ = zone;
    }
  });
});

describe('formatting', () => {
  const shown = (text: string, self = '') => formatText(text, self).map((p) => [p.text, p.bold, p.mention ?? null, p.mine ?? null]);

  it.each([
    ['**hello** there', [['hello', true, null, null], [' there', false, null, null]]],
    ['**a*b**', [['**a*b**', false, null, null]]],
    ['hi @abcdefghijklmnopq', [['hi ', false, null, null], ['@abcdefghijklmnop', false, 'abcdefghijklmnop', false], ['q', false, null, null]]],
    ['@a alone', [['@a alone', false, null, null]]],
    ['**ping @Alex**', [['ping ', true, null, null], ['@Alex', true, 'Alex', true]]],
    ['<b>x</b>', [['<b>x</b>', false, null, null]]],
  ])('%s', (text, pieces) => {
    expect(shown(text, 'alex')).toEqual(pieces);
  });
});

describe('chat rules', () => {
  it.each([[0, '0'], [99, '99'], [100, '99+'], [150, '99+']])('%d unread reads %s', (n, text) => {
    expect(unreadText(n)).toBe(text);
  });

  it.each([
    ['  /tp home', false, 'public', 'command'],
    ['a /slash inside', false, 'public', 'send'],
    ['   ', false, 'public', 'nothing'],
    ['hello', true, 'public', 'confirm'],
    ['hello', true, 'dm', 'send'],
  ])('%j vanished=%s in %s: %s', (typed, vanished, kind, step) => {
    expect(sendStep(typed, vanished, kind)).toBe(step);
  });

  it.each([
    ['ArrowRight', 2, 0],
    ['ArrowLeft', 0, 2],
    ['Home', 1, 0],
    ['End', 0, 2],
    ['Enter', 1, null],
  ])('%s from tab %d goes to %s', (key, index, next) => {
    expect(tabAfterKey(key, index, 3)).toBe(next);
  });

  it('shows only staff badges', () => {
    const badges = [' Modératrice ', 'ADMIN', 'Administrateur', 'VIP', 'staffer', 'Fondateur'].map((label) => ({ label, color: '#fff' }));
    expect(shownBadges(badges).map((badge) => badge.label)).toEqual([' Modératrice ', 'ADMIN', 'Administrateur', 'Fondateur']);
  });

  it('colours an initial from every code point of the name', () => {
    // (0 × 31 + 65) = 65, then (65 × 31 + 98) mod 360 = 313.
    expect(avatarHue('Ab')).toBe(313);
    // An astral character counts once, by its first code unit.
    expect(avatarHue('😀')).toBe(0xd83d % 360);
    expect([initialOf('élodie'), initialOf('😀x'), initialOf('')]).toEqual(['É', '😀', '']);
  });
});
