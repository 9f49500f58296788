import { describe, expect, it } from 'vitest';
import { applyMediaEvent, emptyMedia, safePicture } from './media';
import { dimensionKey, mapKey, parsePlace, positionKey, whereabouts } from './places';

describe('shared positions', () => {
  it.each([
    ['📍 X: 10, Y: 64, Z: -20 (minecraft:overworld)', { dim: 'minecraft:overworld', x: 10, y: 64, z: -20, place: false }],
    ['📌 X: -1, Y: 5, Z: 3 (the_nether)', { dim: 'the_nether', x: -1, y: 5, z: 3, place: true }],
    ['📍 X: 10, Y: 64, Z: -20 (overworld) ', null],
    ['  [x:1, y:2, z:3]  ', { dim: 'overworld', x: 1, y: 2, z: 3, place: true }],
    ['[name:"Base", x:1, y:2, z:3, dim:minecraft:the_end]', { dim: 'the_end', x: 1, y: 2, z: 3, place: true }],
    ['[x:1, y:2, z:99999999999999999999]', null],
    ['look at [x:1, y:2, z:3]', null],
  ])('%j', (text, place) => {
    expect(parsePlace(text)).toEqual(place);
  });

  it('keys a tile by dimension, x and z, and a waypoint by all four', () => {
    const place = { dim: 'overworld', x: -5, y: 70, z: 12 };
    expect([mapKey(place), positionKey(place)]).toEqual(['overworld:-5:12', 'overworld:-5:70:12']);
  });

  it.each([
    ['the_nether', 'chat.dim.nether'],
    ['minecraft:the_end', 'chat.dim.end'],
    ['overworld', 'chat.dim.overworld'],
    ['minecraft:overworld', null],
  ])('dimension %s reads %s', (dim, key) => {
    expect(dimensionKey(dim)).toBe(key);
  });

  const place = { dim: 'minecraft:overworld', x: 100, y: 64, z: 100 };
  const me = (x: number, z: number, dim = 'overworld') => ({ dim, x, y: 64, z });

  it.each([
    ['7 blocks away', me(107, 100), { distance: 7, direction: 'w', marker: { left: 50 + (7 / 240) * 100, top: 50 } }],
    ['a place straight north', me(100, 108), { distance: 8, direction: 'n', marker: { left: 50, top: 50 + (8 / 120) * 100 } }],
    ['a place straight east', me(90, 100), { distance: 10, direction: 'e', marker: { left: 50 - (10 / 240) * 100, top: 50 } }],
    ['within 2 blocks: no marker', me(101, 101), { distance: 1, direction: 'nw', marker: null }],
    ['150 blocks east of the place: no marker', me(250, 100), { distance: 150, direction: 'w', marker: null }],
  ])('%s', (_case, player, expected) => {
    expect(whereabouts(place, player)).toEqual(expected);
  });

  it('counts nothing from another dimension', () => {
    expect(whereabouts(place, me(100, 100, 'the_nether'))).toBeNull();
    expect(whereabouts(place, null)).toBeNull();
  });
});

describe('chat media answers', () => {
  const png = 'data:image/png;base64,iVBORw0KGgo=';
  const asked = new Set(['image:k1', 'map:overworld:1:2', 'avatar:u1']);

  it.each([
    [png, png],
    ['data:image/webp;base64,AAAA', 'data:image/webp;base64,AAAA'],
    ['https://example.org/a.png', null],
    ['data:image/svg+xml;base64,PHN2Zz4=', null],
    ['data:text/html;base64,PGI+', null],
    ['data:image/png;base64,AA"onerror=', null],
    [42, null],
  ])('picture %j is shown as %j', (data, shown) => {
    expect(safePicture(data)).toBe(shown);
  });

  it('keeps the pictures this body asked for, failed when they carry none', () => {
    let state = applyMediaEvent(emptyMedia, { kind: 'image', key: 'k1', data: png }, asked);
    state = applyMediaEvent(state, { kind: 'image', key: 'k2', data: png }, asked);
    state = applyMediaEvent(state, { kind: 'map', key: 'overworld:1:2', data: png }, asked);
    state = applyMediaEvent(state, { kind: 'map', key: 'overworld:1:2', failed: true, data: png }, asked);
    state = applyMediaEvent(state, { kind: 'avatar', key: 'u1', data: png, failed: true }, asked);
    expect([...state.media]).toEqual([
      ['image:k1', { data: png, failed: false }],
      ['map:overworld:1:2', { data: null, failed: true }],
    ]);
    expect(state.avatars.get('u1')).toBeNull();
  });

  it('takes the answers that need no request', () => {
    const events = [
      { kind: 'photos', items: [{ name: 'a.png', thumb: png }, { thumb: png }, { name: 'b.png', thumb: 'https://x/b.png' }] },
      { kind: 'shared', name: 'a.png', ok: false },
      { kind: 'waypoint', key: 'overworld:1:2:3', ok: false },
      { kind: 'me', dim: 'overworld', x: 1, y: 2, z: 3 },
      { kind: 'reactions', icons: [{ item: 'minecraft:cake', data: png }] },
      { kind: 'report', key: '42', ok: true },
      { kind: 'weather', key: 'x' },
    ];
    const state = events.reduce((before, event) => applyMediaEvent(before, event, asked), emptyMedia);
    expect(state.photos).toEqual([{ name: 'a.png', thumb: png }, { name: 'b.png', thumb: null }]);
    expect(state.shared).toEqual({ name: 'a.png', ok: false, error: null });
    expect(state.waypoints.get('overworld:1:2:3')).toBe(false);
    expect(state.me).toEqual({ dim: 'overworld', x: 1, y: 2, z: 3 });
    expect(state.icons).toEqual([{ item: 'minecraft:cake', data: png }]);
    expect(state.reports.get('42')).toBe(true);
  });
});
