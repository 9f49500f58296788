import { describe, expect, it } from 'vitest';
import { initialLanguage, translate } from './i18n';
import { keepsContextMenu, viewFromSearch } from './view';

describe('view switch', () => {
  it.each([
    ['?view=chat', 'chat'],
    ['?view=optimization', 'optimization'],
    ['?view=Chat', 'launcher'],
    ['?view=', 'launcher'],
    ['', 'launcher'],
    ['?view=settings', 'launcher'],
  ])('%s mounts %s', (search, view) => {
    expect(viewFromSearch(search)).toBe(view);
  });
});

describe('context menu', () => {
  it('is kept only inside text fields', () => {
    document.body.innerHTML =
      '<div id="bg"><input id="field"><div contenteditable="true"><b id="rich">x</b></div><div contenteditable="false" id="off"></div></div>';
    expect(keepsContextMenu(document.getElementById('field'))).toBe(true);
    expect(keepsContextMenu(document.getElementById('rich'))).toBe(true);
    expect(keepsContextMenu(document.getElementById('off'))).toBe(false);
    expect(keepsContextMenu(document.getElementById('bg'))).toBe(false);
  });
});

describe('language', () => {
  it.each([
    ['fr', ['en-US'], 'fr'],
    ['de', ['de-DE', 'FR-ca'], 'fr'],
    [null, ['es'], 'en'],
  ] as const)('stored %s with browser %j starts in %s', (stored, browser, lang) => {
    expect(initialLanguage(stored, browser)).toBe(lang);
  });

  it('falls back to the other catalogue, then to the key, and fills known placeholders', () => {
    expect(translate('fr', 'win.close')).toBe('Fermer');
    expect(translate('fr', 'no.such.key')).toBe('no.such.key');
    expect(translate('en', '{a} {b}', { a: 0 })).toBe('0 {b}');
  });
});
