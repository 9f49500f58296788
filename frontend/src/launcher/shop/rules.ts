// The shop's grade table and the prices and states of its cards, apart from the page.
import { listOf, recordOf, textOf } from '../social/rules';

export type GradeId = 'kestrum' | 'baldrune' | 'ulmet';

export interface Grade {
  id: GradeId;
  tier: number;
  colour: string;
  nameColour: string;
  banner: string;
}

export const grades: readonly Grade[] = [
  { id: 'kestrum', tier: 1, colour: '#c98a5a', nameColour: '#f1c9a6', banner: 'kestrum-carres' },
  { id: 'baldrune', tier: 2, colour: '#9cc45a', nameColour: '#d8f0a8', banner: 'baldrune-relief' },
  { id: 'ulmet', tier: 3, colour: '#e8c26a', nameColour: '#ffe7a8', banner: 'ulmet-eclat' },
];

export const bannerStyles: readonly { id: string; tier: number }[] = [
  { id: 'carres', tier: 1 },
  { id: 'relief', tier: 2 },
  { id: 'eclat', tier: 3 },
  { id: 'trame', tier: 3 },
];

export const accents: readonly { key: string; colour: string; tier: number }[] = [
  { key: 'shop.accent.bronze', colour: '#b8682f', tier: 1 },
  { key: 'shop.accent.olivier', colour: '#5e9630', tier: 2 },
  { key: 'shop.accent.or', colour: '#c7952a', tier: 3 },
  { key: 'shop.accent.nuit', colour: '#6a3fd6', tier: 3 },
];

export const gradeOf = (id: string): Grade | undefined => grades.find((grade) => grade.id === id);

export const accentsUpTo = (tier: number) => accents.filter((accent) => accent.tier <= tier);

// Every banner style of the tier, for every grade of the tier: 1, 4 and 12.
export function bannerCount(tier: number): number {
  return bannerStyles.filter((style) => style.tier <= tier).length * grades.filter((grade) => grade.tier <= tier).length;
}

export interface Item {
  id: string;
  grade: string;
  price: number;
  available: boolean;
}

export interface Catalog {
  season: { id: string; endsAt: number } | null;
  currency: string;
  open: boolean;
  items: Item[];
}

export interface Owned {
  item: string;
  grade: string;
  season: string;
  expiresAt: number;
}

const numberOf = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : 0);
const idOf = (value: unknown) => (typeof value === 'string' || typeof value === 'number' ? String(value) : '');

// An ISO 4217 code in any case; anything that is not three ASCII letters reads as EUR.
export function currencyOf(value: unknown): string {
  return typeof value === 'string' && /^[A-Za-z]{3}$/.test(value) ? value.toUpperCase() : 'EUR';
}

export function catalogOf(value: unknown): Catalog {
  const catalog = recordOf(value) ?? {};
  const season = recordOf(catalog.season);
  const items: Item[] = [];
  for (const entry of listOf(catalog.items)) {
    const item = recordOf(entry);
    if (item === null || textOf(item.id) === '') continue;
    items.push({ id: textOf(item.id), grade: textOf(item.grade), price: numberOf(item.price), available: item.available !== false });
  }
  return {
    season: season === null ? null : { id: idOf(season.id), endsAt: numberOf(season.ends_at) },
    currency: currencyOf(catalog.currency),
    // Closed only when the hub says so, like an item's `available`.
    open: catalog.open !== false,
    items,
  };
}

export function ownedOf(value: unknown): Owned[] {
  const owned: Owned[] = [];
  for (const entry of listOf(recordOf(value)?.grades)) {
    const grade = recordOf(entry);
    if (grade === null) continue;
    owned.push({ item: idOf(grade.item), grade: textOf(grade.grade), season: idOf(grade.season), expiresAt: numberOf(grade.expires_at) });
  }
  return owned;
}

export interface Card {
  item: Item;
  grade: Grade;
  owned: Owned | undefined;
  included: boolean;
  featured: boolean;
  // What the player would pay now: the full price less what was paid this season.
  upgradePrice: number;
  // The shown grade just below this one, whose perks this one includes.
  below: Grade | undefined;
}

export interface ShopView {
  cards: Card[];
  paidThisSeason: number;
}

export function shopView(catalog: Catalog, owned: readonly Owned[]): ShopView {
  const highestOwned = Math.max(0, ...owned.map((entry) => gradeOf(entry.grade)?.tier ?? 0));
  const shown = catalog.items.filter((item) => item.available && gradeOf(item.grade) !== undefined);
  const season = catalog.season?.id;
  const ownedThisSeason = new Set(owned.filter((entry) => season !== undefined && entry.season === season).map((entry) => entry.item));
  const paidThisSeason = Math.max(0, ...catalog.items.filter((item) => ownedThisSeason.has(item.id)).map((item) => item.price));
  const tierOf = (item: Item) => gradeOf(item.grade)?.tier ?? 0;
  const topShown = Math.max(0, ...shown.map(tierOf));
  const cards = shown.map((item): Card => {
    const grade = gradeOf(item.grade) as Grade;
    const mine = owned.find((entry) => entry.item === item.id);
    const included = grade.tier <= highestOwned && mine === undefined;
    const belowItem = shown.find((other) => tierOf(other) === grade.tier - 1);
    return {
      item,
      grade,
      owned: mine,
      included,
      // "Most complete" says something only beside a less complete grade.
      featured: grade.tier === topShown && mine === undefined && !included && shown.some((other) => tierOf(other) < grade.tier),
      upgradePrice: Math.max(item.price - paidThisSeason, 0),
      below: belowItem === undefined ? undefined : gradeOf(belowItem.grade),
    };
  });
  return { cards, paidThisSeason };
}

// An amount in hundredths as a currency amount of the page's locale.
export function priceText(hundredths: number, currency: string, bcp47: string): string {
  return new Intl.NumberFormat(bcp47, { style: 'currency', currency }).format(hundredths / 100);
}

export function dateText(seconds: number, bcp47: string): string {
  return new Date(seconds * 1000).toLocaleDateString(bcp47, { day: 'numeric', month: 'long', year: 'numeric' });
}
