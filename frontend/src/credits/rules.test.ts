import { describe, expect, it } from 'vitest';
import { pick } from '../i18n';
import type { CreditsEntry } from './creditsList';
import { fold, nextSort, searchRows, sortRows } from './rules';

const entry = (name: string, license: CreditsEntry['license'], extra: Partial<CreditsEntry> = {}): CreditsEntry => ({ name, authors: ['Someone'], license, ...extra });
const rows = [
  entry('Zoomer', 'MIT'),
  entry('écho', 'Apache-2.0', { authors: ['Ève Durand'] }),
  entry('Atlas', 'MIT'),
  entry('Carte', { fr: 'Tous droits réservés', en: 'All rights reserved' }, { own: true, note: { fr: 'Création maison', en: 'Home made' } }),
  entry('banner', 'Apache-2.0'),
];
const names = (list: CreditsEntry[]) => list.map((row) => row.name);

describe('fold', () => {
  it.each([
    ['Écho', 'echo'],
    ['ÇA VA', 'ca va'],
    ['e\u0301', 'e'],
    ['Ærø', 'ærø'],
  ])('%s → %s', (text, folded) => {
    expect(fold(text)).toBe(folded);
  });
});

describe('search', () => {
  const en = (value: CreditsEntry['license']) => pick('en', value);
  const fr = (value: CreditsEntry['license']) => pick('fr', value);
  it.each([
    ['   ', en, ['Zoomer', 'écho', 'Atlas', 'Carte', 'banner']],
    ['ECHO', en, ['écho']],
    ['Écho', en, ['écho']],
    ['eve', en, ['écho']],
    ['apache', en, ['écho', 'banner']],
    // A licence shown only in French is found only in French.
    ['réservés', en, []],
    ['reserves', fr, ['Carte']],
    ['home made', en, ['Carte']],
    ['nothing', en, []],
  ] as const)('%j finds %j', (query, show, found) => {
    expect(names(searchRows(rows, query, show))).toEqual(found);
  });
});

describe('sort', () => {
  const en = (value: CreditsEntry['license']) => pick('en', value);
  it('orders names ignoring case and accents, and reverses them when descending', () => {
    expect(names(sortRows(rows, { key: 'name', ascending: true }, en, 'en-GB'))).toEqual(['Atlas', 'banner', 'Carte', 'écho', 'Zoomer']);
    expect(names(sortRows(rows, { key: 'name', ascending: false }, en, 'en-GB'))).toEqual(['Zoomer', 'écho', 'Carte', 'banner', 'Atlas']);
  });
  it('keeps equal licences in ascending name order either way', () => {
    expect(names(sortRows(rows, { key: 'license', ascending: true }, en, 'en-GB'))).toEqual(['Carte', 'banner', 'écho', 'Atlas', 'Zoomer']);
    expect(names(sortRows(rows, { key: 'license', ascending: false }, en, 'en-GB'))).toEqual(['Atlas', 'Zoomer', 'banner', 'écho', 'Carte']);
  });
  it('flips the same column and starts another ascending', () => {
    expect(nextSort({ key: 'license', ascending: true }, 'license')).toEqual({ key: 'license', ascending: false });
    expect(nextSort({ key: 'license', ascending: false }, 'name')).toEqual({ key: 'name', ascending: true });
  });
});
