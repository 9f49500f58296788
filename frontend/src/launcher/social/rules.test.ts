import { describe, expect, it } from 'vitest';
import { avatarHue, feedOf, friendsOf, linkAllowed, newsDate, readCollapsed, serverLabel } from './rules';

describe('link rule', () => {
  it.each([
    ['https://orvane-valtrek.fr', true],
    ['https://orvane-valtrek.fr/actus/saison-8', true],
    ['HTTPS://News.Orvane-Valtrek.FR/a', true],
    ['https://a.b.orvane-valtrek.fr/', true],
    ['http://orvane-valtrek.fr/actus', false],
    ['https://orvane-valtrek.fr.evil.test/', false],
    ['https://evilorvane-valtrek.fr/', false],
    ['https://orvane-valtrekxfr/', false],
    ['https://orvane-valtrek.fr:8443/', false],
    ['https://user@orvane-valtrek.fr/', false],
    ['javascript:alert(1)//orvane-valtrek.fr', false],
  ])('%s → %s', (url, allowed) => {
    expect(linkAllowed(url, 'orvane-valtrek.fr')).toBe(allowed);
  });

  it('opens nothing while the domain is not known', () => {
    expect(linkAllowed('https://orvane-valtrek.fr/', null)).toBe(false);
  });
});

describe('avatar colour', () => {
  it.each([
    ['000000-…', 0],
    ['00016a00-0000', 2],
    ['ffffff00', 0xffffff % 360],
    ['0001', 1],
    ['zz0000', 0],
    ['', 0],
  ])('%s has hue %i', (uuid, hue) => {
    expect(avatarHue(uuid)).toBe(hue);
  });
});

describe('friends', () => {
  it.each([
    ['lobby-survie_2', 'Lobby survie 2'],
    ['créatif', 'Créatif'],
    ['', ''],
  ])('server %j reads %j', (server, label) => {
    expect(serverLabel(server)).toBe(label);
  });

  it('reads a list that is not one as empty and keeps the server only when given', () => {
    expect(friendsOf({ friends: [] })).toEqual([]);
    expect(friendsOf(null)).toEqual([]);
    expect(friendsOf([{ uuid: 'a', name: 'Bo', online: true }, { name: '' }, 7, { uuid: 'b', name: 'Cy', online: 'yes', server: 'x' }])).toEqual([
      { uuid: 'a', name: 'Bo', online: true, server: null },
      { uuid: 'b', name: 'Cy', online: false, server: 'x' },
    ]);
  });

  it.each([
    [null, {}],
    ['{"off":true}', { on: false, off: true }],
    ['not json', {}],
    ['[true]', {}],
  ])('stored groups %j read %j', (text, collapsed) => {
    expect(readCollapsed(text)).toEqual(collapsed);
  });
});

describe('feed', () => {
  it('keeps the first news item and reads missing parts as nothing', () => {
    const feed = feedOf({ news: [{ url: 'u', title: 'T', date: '2026-10-30' }, { title: 'older' }], photo: null, server: { online: true, players: 3, max: 40 } });
    expect(feed.news).toMatchObject({ url: 'u', title: 'T', cover: '', category: '' });
    expect(feed.photo).toBeNull();
    expect(feed.server).toEqual({ online: true, players: 3, max: 40 });
    expect(feedOf({ news: 'oops', server: null })).toEqual({ news: null, photo: null, server: { online: false, players: 0, max: 0 } });
  });

  it.each([
    ['2026-10-30', 'en-GB', '30 October'],
    ['2026-10-30T12:00:00Z', 'fr-FR', '30 octobre'],
    ['hier', 'fr-FR', ''],
  ])('news date %s in %s reads %j', (date, locale, text) => {
    expect(newsDate(date, locale)).toBe(text);
  });
});
