import { describe, expect, it } from 'vitest';
import { bannerCount, accentsUpTo, catalogOf, currencyOf, ownedOf, priceText, shopView } from './rules';

const catalog = (items: unknown[], extra: Record<string, unknown> = {}) =>
  catalogOf({ season: { id: 8, ends_at: 1_800_000_000 }, currency: 'eur', open: true, items, ...extra });
const items = [
  { id: 's8-kestrum', grade: 'kestrum', price: 500, available: true },
  { id: 's8-baldrune', grade: 'baldrune', price: 900, available: true },
  { id: 's8-ulmet', grade: 'ulmet', price: 1500, available: true },
];
const owning = (...grades: { item: string; grade: string; season: string | number }[]) =>
  ownedOf({ grades: grades.map((grade) => ({ ...grade, expires_at: 1_800_000_000 })) });
const summary = (view: ReturnType<typeof shopView>) =>
  view.cards.map((card) => [card.item.id, card.upgradePrice, card.owned !== undefined, card.included, card.featured]);

describe('prices and card states', () => {
  it('takes the highest price owned this season off every other card, never below zero', () => {
    const view = shopView(catalog(items), owning({ item: 's8-kestrum', grade: 'kestrum', season: 8 }));
    expect(view.paidThisSeason).toBe(500);
    expect(summary(view)).toEqual([
      ['s8-kestrum', 0, true, false, false],
      ['s8-baldrune', 400, false, false, false],
      ['s8-ulmet', 1000, false, false, true],
    ]);
    const both = shopView(catalog(items), owning({ item: 's8-kestrum', grade: 'kestrum', season: 8 }, { item: 's8-baldrune', grade: 'baldrune', season: '8' }));
    expect(both.paidThisSeason).toBe(900);
    expect(both.cards[2]?.upgradePrice).toBe(600);
  });

  it('an upgrade price below zero reads zero', () => {
    const cheap = [{ id: 'a', grade: 'kestrum', price: 800 }, { id: 'b', grade: 'baldrune', price: 300 }];
    const view = shopView(catalog(cheap), owning({ item: 'a', grade: 'kestrum', season: 8 }));
    expect(view.cards[1]?.upgradePrice).toBe(0);
  });

  it('owning the top grade includes the others and features none', () => {
    const view = shopView(catalog(items), owning({ item: 's8-ulmet', grade: 'ulmet', season: 8 }));
    expect(summary(view)).toEqual([
      ['s8-kestrum', 0, false, true, false],
      ['s8-baldrune', 0, false, true, false],
      ['s8-ulmet', 0, true, false, false],
    ]);
  });

  it('a grade of an earlier season includes lower and equal tiers but pays nothing this season', () => {
    const view = shopView(catalog(items), owning({ item: 's7-baldrune', grade: 'baldrune', season: 7 }));
    expect(view.paidThisSeason).toBe(0);
    expect(summary(view)).toEqual([
      ['s8-kestrum', 500, false, true, false],
      ['s8-baldrune', 900, false, true, false],
      ['s8-ulmet', 1500, false, false, true],
    ]);
  });

  it('features the top grade only beside a less complete one', () => {
    const featured = (shown: unknown[]) => summary(shopView(catalog(shown), [])).map((row) => row[4]);
    expect(featured([items[2]])).toEqual([false]);
    expect(featured([items[1], { ...items[1], id: 'other' }])).toEqual([false, false]);
    expect(featured([items[0], items[2]])).toEqual([false, true]);
  });

  it('hides unavailable items and unknown grades, which no card then names as included', () => {
    const view = shopView(catalog([{ ...items[0], available: false }, items[1], { id: 'x', grade: 'dragon', price: 1 }, items[2]]), []);
    expect(view.cards.map((card) => [card.item.id, card.below?.id])).toEqual([['s8-baldrune', undefined], ['s8-ulmet', 'baldrune']]);
    expect(summary(view).map((row) => row[4])).toEqual([false, true]);
  });

  it('reads lists that are not arrays as empty', () => {
    expect(catalogOf({ items: 'none' }).items).toEqual([]);
    expect(catalogOf(null)).toEqual({ season: null, currency: 'EUR', open: true, items: [] });
    expect(catalogOf({ open: false }).open).toBe(false);
    expect(ownedOf({ grades: {} })).toEqual([]);
    expect(ownedOf('x')).toEqual([]);
  });
});

describe('perks', () => {
  it.each([
    [1, 1, 1],
    [2, 2, 4],
    [3, 4, 12],
  ])('tier %i has %i accents and %i banners', (tier, accents, banners) => {
    expect(accentsUpTo(tier)).toHaveLength(accents);
    expect(bannerCount(tier)).toBe(banners);
  });
});

describe('currency', () => {
  it.each([
    ['eur', 'EUR'],
    ['Gbp', 'GBP'],
    ['€', 'EUR'],
    ['EURO', 'EUR'],
    ['éur', 'EUR'],
    [undefined, 'EUR'],
    [978, 'EUR'],
  ])('%j reads %s', (value, code) => {
    expect(currencyOf(value)).toBe(code);
  });

  it.each([
    [400, 'EUR', 'en-GB', '€4.00'],
    [900, 'EUR', 'fr-FR', '9,00\u00a0€'],
    [1050, 'GBP', 'en-GB', '£10.50'],
  ])('%i hundredths of %s in %s read %s', (amount, currency, locale, text) => {
    expect(priceText(amount, currency, locale)).toBe(text);
  });
});
