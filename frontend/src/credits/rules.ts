// Search and sort of the credits rows, apart from the dialog.
import type { CreditsEntry } from './creditsList';

// Canonical decomposition without the combining marks U+0300–U+036F, lower-cased: an
// accented letter finds its plain letter, and case is ignored.
export function fold(text: string): string {
  return text.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
}

type Show = (value: CreditsEntry['license']) => string;

// The rows whose name, authors, shown licence and shown note hold the query.
export function searchRows(rows: readonly CreditsEntry[], query: string, show: Show): CreditsEntry[] {
  const wanted = fold(query.trim());
  if (wanted === '') return [...rows];
  return rows.filter((row) => fold([row.name, row.authors.join(' '), show(row.license), show(row.note)].join(' ')).includes(wanted));
}

export type SortKey = 'name' | 'license';
export interface Sort {
  key: SortKey;
  ascending: boolean;
}

// By the shown value of the key in the page's locale (case and accents ignored), reversed
// when descending; equal values by name, always ascending.
export function sortRows(rows: readonly CreditsEntry[], sort: Sort, show: Show, bcp47: string): CreditsEntry[] {
  const collator = new Intl.Collator(bcp47, { sensitivity: 'base' });
  const value = (row: CreditsEntry) => (sort.key === 'name' ? row.name : show(row.license));
  return [...rows].sort((a, b) => {
    const order = collator.compare(value(a), value(b));
    if (order !== 0) return sort.ascending ? order : -order;
    return collator.compare(a.name, b.name);
  });
}

// A click on a column heading: the same key flips the direction, another one sorts by it.
export function nextSort(sort: Sort, key: SortKey): Sort {
  return sort.key === key ? { key, ascending: !sort.ascending } : { key, ascending: true };
}
