import { describe, expect, it } from 'vitest';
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
