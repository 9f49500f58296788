import { describe, expect, it } from 'vitest';
import { gibText, modTexts, monitorChoice, movePercent, selectedMonitor } from './rules';

describe('sizes in GiB', () => {
  it.each([
    [3 * 1024 ** 3, 'en-GB', '3.0'],
    [3 * 1024 ** 3, 'fr-FR', '3,0'],
    [1.96 * 1024 ** 3, 'en-GB', '2.0'],
    [0, 'en-GB', '0.0'],
    [null, 'fr-FR', '?'],
  ] as const)('%s bytes in %s read %s', (bytes, locale, text) => {
    expect(gibText(bytes, locale)).toBe(text);
  });
});

describe('move percentage', () => {
  it.each([
    [0, 300, 0],
    [1, 3, 33],
    [299, 300, 99],
    [300, 300, 100],
    [0, 0, 100],
    [5, 0, 100],
    [400, 300, 100],
  ])('%i of %i is %i %%', (done, total, pct) => {
    expect(movePercent({ done, total })).toBe(pct);
  });
});

describe('monitor choice', () => {
  const monitors = [
    { name: 'A', x: 0, y: 0, width: 1920, height: 1080, primary: true },
    { name: 'B', x: -1280, y: 0, width: 1280, height: 1024, primary: false },
  ];
  it('shows the stored monitor, else the primary entry', () => {
    expect(selectedMonitor(monitors, [-1280, 0])).toBe('-1280,0');
    expect(selectedMonitor(monitors, [5, 5])).toBe('');
    expect(selectedMonitor(monitors, null)).toBe('');
  });
  it('stores a pair for a monitor and null for the primary entry', () => {
    expect(monitorChoice(monitors, '-1280,0')).toEqual([-1280, 0]);
    expect(monitorChoice(monitors, '')).toBeNull();
  });
});

describe('optional mod texts', () => {
  const mod = (texts: unknown) => ({ path: 'p', id: 'minimap', enabled: false, texts });
  it.each([
    ['fr', { fr: { name: 'Minicarte', description: 'Carte' }, en: { name: 'Minimap', description: 'Map' } }, 'Minicarte', 'Carte'],
    ['fr', { en: { name: 'Minimap', description: 'Map' } }, 'Minimap', 'Map'],
    ['en', { fr: { name: 'Minicarte' } }, 'Minicarte', ''],
    ['en', { de: { name: 'Karte' } }, 'minimap', ''],
    ['en', undefined, 'minimap', ''],
    ['en', 'broken', 'minimap', ''],
  ])('%s with %j shows %s', (lang, texts, name, description) => {
    expect(modTexts(mod(texts), lang)).toEqual({ name, description });
  });
});
