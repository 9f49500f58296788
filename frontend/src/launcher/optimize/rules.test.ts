import { describe, expect, it } from 'vitest';
import { cpuBrand, profileFigure, shownRules, shownTier } from './rules';

describe('class shown', () => {
  const medium = { tier: 'medium' };
  it.each([
    [{ tier: 'low', applied: [] }, medium, 'low'],
    [null, medium, 'medium'],
    [{ tier: 'ultra', applied: [] }, medium, 'medium'],
    [null, null, null],
    [null, { tier: 3 }, null],
  ])('plan %j over profile %j shows %j', (plan, profile, tier) => {
    expect(shownTier(plan, profile)).toBe(tier);
  });
});

describe('rules of a preview', () => {
  it.each([
    ['no plan', null, []],
    ['an empty list', { tier: 'low', applied: [] }, []],
    ['a list that is not one', { tier: 'low', applied: { id: 'a', reason: 'x' } }, []],
    ['a missing list', { tier: 'low' }, []],
    ['entries without a text reason skipped, order kept', {
      tier: 'low',
      applied: [{ id: 'b', reason: 'Fewer chunks' }, null, { id: 'c', reason: 4 }, { reason: 'No shaders' }],
    }, ['Fewer chunks', 'No shaders']],
  ])('%s', (_name, plan, reasons) => {
    expect(shownRules(plan).map((rule) => rule.reason)).toEqual(reasons);
  });

  it('gives rules with the same id distinct keys', () => {
    const keys = shownRules({ applied: [{ id: 'a', reason: 'x' }, { id: 'a', reason: 'y' }] }).map((rule) => rule.key);
    expect(new Set(keys).size).toBe(2);
  });
});

describe('processor', () => {
  it.each([
    [{ cpu_brand: '  Test CPU 9000  ', cpu_cores: 8 }, 'Test CPU 9000', 8],
    [{ cpu_brand: '   ', cpu_cores: 4 }, '', 4],
    [{ cpu_brand: 12, cpu_cores: '8' }, '', null],
    [null, '', null],
  ])('%j has brand %j and %j cores', (profile, brand, cores) => {
    expect(cpuBrand(profile)).toBe(brand);
    expect(profileFigure(profile, 'cpu_cores')).toBe(cores);
  });
});
