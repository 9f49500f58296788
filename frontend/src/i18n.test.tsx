import { render } from 'preact';
import { describe, expect, it } from 'vitest';
import { initialLanguage, languageList, pick, translate, useI18n } from './i18n';
import { en } from './locales/en';
import { fr } from './locales/fr';

describe('start language', () => {
  it.each([
    [null, ['fr-CA', 'en-US'], 'fr'],
    [null, ['de-DE'], 'en'],
    [null, ['EN'], 'en'],
    [null, [], 'en'],
    ['de', ['de-DE', 'FR-ca'], 'fr'],
    ['fr', ['en-US'], 'fr'],
    ['toString', ['en'], 'en'],
  ] as const)('stored %s with browser %j starts in %s', (stored, browser, lang) => {
    expect(initialLanguage(stored, browser)).toBe(lang);
  });

  it('lists English before Français in both controls', () => {
    expect(languageList.map((language) => language.code)).toEqual(['en', 'fr']);
  });
});

describe('t', () => {
  const autoSome = { n: 2, max: 5, step: 'nuages coupés' };
  it.each([
    ['fr', 'live.autoSome', autoSome, '2 réglages baissés sur 5. Dernier\u202f: nuages coupés.'],
    ['en', 'live.autoSome', undefined, '{n} of {max} settings lowered. Latest: {step}.'],
    ['en', 'live.autoSome', { n: 0, max: null }, '0 of null settings lowered. Latest: {step}.'],
    ['fr', 'tier.SUPREME', undefined, 'tier.SUPREME'],
    // Keys and parameters are the catalogue's and the caller's own, never inherited ones.
    ['en', 'toString', undefined, 'toString'],
    ['fr', '__proto__', undefined, '__proto__'],
    ['en', 'constructor', undefined, 'constructor'],
    ['en', 'card.photoBy', {}, 'By {name}'],
  ] as const)('%s %s %j → %s', (lang, key, params, text) => {
    expect(translate(lang, key, params)).toBe(text);
  });

  // Counts take the form each language's plural rules ask for: French counts 0 and 1 as one.
  const summary = { date: 'd', own: 1, mc: 'm', nf: 'f' };
  it.each([
    ['en', 'credits.summary', { ...summary, third: 1 }, 'List of d: 1 third-party component and 1 Tarnwell creation, Minecraft m, NeoForge f.'],
    ['en', 'credits.summary', { ...summary, third: 0, own: 2 }, 'List of d: 0 third-party components and 2 Tarnwell creations, Minecraft m, NeoForge f.'],
    ['fr', 'credits.summary', { ...summary, third: 1 }, 'Liste du d\u202f: 1 composant tiers et 1 création de Tarnwell, Minecraft m, NeoForge f.'],
    ['fr', 'credits.summary', { ...summary, third: 0, own: 12 }, 'Liste du d\u202f: 0 composant tiers et 12 créations de Tarnwell, Minecraft m, NeoForge f.'],
    ['en', 'legal.intro', { n: 1 }, 'Read and accept the document to continue. Your acceptance is saved on this computer.'],
    ['fr', 'legal.intro', { n: 3 }, 'Lisez et acceptez les 3 documents pour continuer. Votre acceptation est enregistrée sur cet ordinateur.'],
    ['fr', 'set.uninstallReport', { files: 1, kept: 2 }, '1 fichier supprimé, 2 fichiers de joueur conservés.'],
    ['en', 'set.repairFixed', { n: '1' }, '1 files repaired.'],
    ['en', 'set.repairFixed', {}, '{n} {n|file|files} repaired.'],
  ] as const)('%s %s %j → %s', (lang, key, params, text) => {
    expect(translate(lang, key, params)).toBe(text);
  });

  it('falls back to the other catalogue for a key the current one lacks', () => {
    const key = 'only.english.test';
    (en as Record<string, string>)[key] = 'Only in English';
    try {
      expect(translate('fr', key)).toBe('Only in English');
    } finally {
      // eslint-disable-next-line @typescript-eslint/no-dynamic-delete
      delete (en as Record<string, string>)[key];
    }
  });
});

describe('loc', () => {
  it.each([
    ['en', { fr: 'Bonjour' }, 'Bonjour'],
    ['en', { de: 'Hallo' }, 'Hallo'],
    ['fr', { en: 'Hello', fr: 'Bonjour' }, 'Bonjour'],
    ['fr', { de: 'Hallo', en: 'Hello' }, 'Hello'],
    ['en', {}, ''],
    ['en', 'plain', 'plain'],
    ['en', null, ''],
    ['en', undefined, ''],
  ] as const)('%s of %j is %j', (lang, value, text) => {
    expect(pick(lang, value)).toBe(text);
  });
});

describe('catalogues', () => {
  const placeholders = (text: string) => [...text.matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((match) => match[1]).sort();

  it('have the same 403 keys in the same order and the same placeholders per key', () => {
    expect(Object.keys(en)).toHaveLength(403);
    expect(Object.keys(fr)).toEqual(Object.keys(en));
    for (const [key, text] of Object.entries(en)) expect([key, placeholders(fr[key] ?? '')]).toEqual([key, placeholders(text)]);
  });

  it('hold every key the page composes from values', () => {
    const composed = [
      ...['low', 'medium', 'high', 'TOASTER', 'LOW', 'MEDIUM', 'HIGH', 'ULTRA'].map((tier) => `tier.${tier}`),
      ...['n', 'ne', 'e', 'se', 's', 'sw', 'w', 'nw'].map((dir) => `chat.dir.${dir}`),
      ...['overworld', 'nether', 'end'].map((dim) => `chat.dim.${dim}`),
      ...['harcelement', 'spam', 'inapproprie', 'autre'].map((reason) => `chat.reason.${reason}`),
      ...['none', 'gpu', 'gpu_shared', 'cpu', 'cpu_shared', 'unknown'].map((limit) => `limit.${limit}`),
      ...['SHADERS_OFF', 'RD_2', 'RD_4', 'RD_6', 'RD_FLOOR', 'DH_HALF', 'DH_OFF', 'CLOUDS_OFF', 'SHADOWS_OFF',
        'PARTICLES_REDUCED', 'PARTICLES_MIN', 'ENTITIES_NEAR', 'ENTITIES_NEAREST'].map((step) => `step.${step}`),
      ...['prepare', 'java', 'minecraft', 'assets', 'neoforge', 'pack', 'verify'].map((stage) => `stage.${stage}`),
    ];
    for (const key of composed) {
      expect(Object.prototype.hasOwnProperty.call(en, key), key).toBe(true);
      expect(Object.prototype.hasOwnProperty.call(fr, key), key).toBe(true);
    }
  });

  // An ordinary space would let the sign wrap onto a line of its own.
  it('keep French signs on their word: a narrow no-break space before ? ! : ; and no-break spaces inside guillemets', () => {
    for (const [key, text] of Object.entries(fr)) expect([key, / [?!:;]|« | »/.test(text)]).toEqual([key, false]);
  });

  it('write French with a space before : ? ! % and guillemets for quotes', () => {
    for (const [key, text] of Object.entries(fr)) {
      expect([key, /[^\s\d][:?!%]|\d%|[“”"]/.test(text.replace(/https?:\/\/\S+/g, ''))]).toEqual([key, false]);
    }
  });
});

describe('useI18n', () => {
  it('fails outside the provider', () => {
    function Orphan() {
      useI18n();
      return null;
    }
    expect(() => {
      render(<Orphan />, document.createElement('div'));
    }).toThrow('useI18n hors de LangProvider');
  });
});
