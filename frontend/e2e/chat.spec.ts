import type { Page } from '@playwright/test';
import { callsOf, expect, host, openTool, test } from './fixtures';

const png = 'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==';
const at = (time: string) => new Date(`2026-12-18T${time}`).getTime();

const message = (id: number, time: string, from: string, text: string, more: Record<string, unknown> = {}) => ({
  id, type: 'TEXT', text, from, mine: false, at: at(time), reportable: true, ...more,
});

const general = {
  id: 1,
  kind: 'public',
  unread: 0,
  messages: [
    message(10, '09:00:00', 'Lou', 'bonjour **tout** le monde @alex', {
      uuid: 'u-lou',
      grade: { label: 'Légende', color: 'rgb(255, 170, 0)' },
      badges: [{ label: 'Modératrice', color: 'rgb(0, 200, 0)' }, { label: 'VIP', color: 'rgb(1, 2, 3)' }],
    }),
    message(11, '09:02:00', 'Lou', '<img src=x onerror=alert(1)>', { uuid: 'u-lou' }),
    message(12, '09:03:00', 'Lou', 'tiens', { uuid: 'u-lou', type: 'IMAGE', text: 'shot-1' }),
    message(13, '09:04:00', 'Max', 'la même', { type: 'IMAGE', text: 'shot-1' }),
    message(14, '09:05:00', 'Server', 'Max a rejoint', { type: 'SYSTEM', reportable: false }),
    message(15, '09:06:00', 'Alex', 'coucou', { mine: true, reportable: false, reply: { id: 10, from: 'Lou', text: 'bonjour' } }),
  ],
};
const dm = { id: 2, kind: 'dm', name: 'Max', unread: 150, messages: [message(20, '09:00:00', 'Max', 'salut')] };
const team = { id: 3, kind: 'group', name: 'Équipe', unread: 3, messages: [] };
const chat = { t: 'chat', available: true, tabs: [general, dm, team], self: 'Alex', maxLength: 20, map: true };

async function push(page: Page, event: string, payload: unknown) {
  await expect.poll(() => page.evaluate((name) => window.__fakeHost?.listening(name), event)).toBeGreaterThan(0);
  await host.emit(page, event, payload);
}

async function openChat(page: Page, topic: unknown = chat, answers = {}) {
  await page.clock.setFixedTime(new Date('2026-12-18T12:00:00'));
  await openTool(page, 'chat', { bridge_state: { value: topic }, ...answers });
  if (topic !== null) await expect(page.locator('.chat-tabs')).toBeVisible();
}

const sent = async (page: Page, op: string) =>
  (await callsOf(page, 'bridge_send')).map((args) => args.payload as Record<string, unknown>).filter((payload) => payload.op === op);

test.describe('chat window frame', () => {
  test('empty without a game, never closed by Escape, and unavailable outside an Orvane server', async ({ page }) => {
    await openChat(page, null);
    await expect(page.getByText('Start the game from the launcher to find your conversations here')).toBeVisible();
    await page.keyboard.press('Escape');
    await push(page, 'bridge-chat', { t: 'chat', available: false });
    await expect(page.locator('.live-empty')).toHaveText('Orvane messaging is not available here: join an Orvane server to chat.');
    await expect(page.locator('.live-empty button')).toHaveCount(0);
    await expect(page.locator('.live-status')).toHaveText('Live');
    expect(await callsOf(page, 'plugin:window|close')).toEqual([]);
  });
});

test.describe('chat conversations', () => {
  test('tabs show unread counters on hidden tabs and move with the keys', async ({ page }) => {
    await openChat(page);
    const tabs = page.getByRole('tab');
    await expect(tabs).toHaveText(['General', 'Max99+', 'Équipe3']);
    await expect(tabs.first()).toHaveAttribute('aria-selected', 'true');
    await tabs.first().focus();
    await page.keyboard.press('ArrowLeft');
    await expect(page.getByRole('tab', { name: /Équipe/ })).toBeFocused();
    await expect(page.getByRole('tab', { name: /Équipe/ })).toHaveText('Équipe');
    await expect(page.getByRole('log')).toHaveText('No messages yet.');
    await page.keyboard.press('Home');
    await page.keyboard.press('ArrowRight');
    await expect(page.getByRole('tab', { name: /Max/ })).toHaveAttribute('aria-selected', 'true');
    // A private conversation shows no author names.
    await expect(page.locator('.chat-author')).toHaveCount(0);
    await expect.poll(async () => (await sent(page, 'open')).map((payload) => payload.id)).toEqual([1, 3, 1, 2]);
  });

  test('groups messages, formats text as text and draws staff chips in game colours', async ({ page }) => {
    await openChat(page);
    const log = page.getByRole('log');
    await expect(log.locator('.chat-day')).toHaveText(['Today']);
    await expect(log.locator('article.chat-group')).toHaveCount(3);
    await expect(log.locator('article').first().locator('.chat-bubble')).toHaveClass(['chat-bubble first', 'chat-bubble mid']);
    await expect(log.locator('.chat-system')).toHaveText('Max a rejoint');
    await expect(log.locator('article.mine')).toHaveAttribute('aria-label', 'Me');

    const first = log.locator('#chat-msg-10 .chat-bubble');
    await expect(first.locator('b')).toHaveText('tout');
    await expect(first.locator('.chat-mention.me')).toHaveText('@alex');
    await expect(log.locator('#chat-msg-11 .chat-bubble')).toHaveText('<img src=x onerror=alert(1)>');
    await expect(log.locator('img[src=x]')).toHaveCount(0);

    const author = log.locator('.chat-author').first();
    await expect(author.locator('b')).toHaveCSS('color', 'rgb(255, 170, 0)');
    await expect(author.locator('.chat-role')).toHaveText(['Légende', 'Modératrice']);
    await expect(author.locator('.chat-role').nth(1)).toHaveCSS('color', 'rgb(0, 200, 0)');
    await expect(log.locator('article').first().locator('.chat-time')).toHaveText('09:03');
  });

  test('separates the days: yesterday and older dates in the page language', async ({ page }) => {
    const old = { ...general, messages: [message(1, '09:00:00', 'Lou', 'a', { at: at('09:00:00') - 86_400_000 }), message(2, '09:00:00', 'Lou', 'b', { at: at('09:00:00') - 3 * 86_400_000 })] };
    await page.clock.setFixedTime(new Date('2026-12-18T12:00:00'));
    await openTool(page, 'chat', { bridge_state: { value: { ...chat, tabs: [old] } } }, ['fr-FR']);
    await expect(page.locator('.chat-day')).toHaveText(['Hier', 'mardi 15 décembre']);
  });
});

test.describe('chat log', () => {
  const many = (count: number) =>
    Array.from({ length: count }, (_, i) => message(100 + i, '09:00:00', i % 2 === 0 ? 'Lou' : 'Max', `ligne ${String(i)}`, { at: at('09:00:00') + i * 1000 }));
  const withMessages = (messages: unknown[]) => ({ ...chat, tabs: [{ ...general, messages }] });

  // What the player sees: the newest row inside the log's visible box, to a device pixel.
  const fullyVisible = (page: Page, id: number) =>
    page.evaluate((rowId) => {
      const log = document.getElementById('chat-log');
      const row = document.getElementById(`chat-msg-${String(rowId)}`);
      if (log === null || row === null) return false;
      const box = log.getBoundingClientRect();
      const top = box.top + log.clientTop;
      const shown = row.getBoundingClientRect();
      const pixel = 1 / window.devicePixelRatio;
      return shown.top >= top - pixel && shown.bottom <= top + log.clientHeight + pixel;
    }, id);

  test('follows new messages only while the player is near the end, keeping the rows it has', async ({ page }) => {
    await openChat(page, withMessages(many(60)));
    const log = page.locator('#chat-log');
    const distance = () => log.evaluate((el) => el.scrollHeight - el.scrollTop - el.clientHeight);
    await expect.poll(() => fullyVisible(page, 159)).toBe(true);
    await page.locator('#chat-msg-159').evaluate((row) => { (window as unknown as { kept: Element }).kept = row; });

    await log.evaluate((el) => { el.scrollTop = el.scrollHeight - el.clientHeight - 200; el.dispatchEvent(new Event('scroll')); });
    await push(page, 'bridge-chat', withMessages(many(61)));
    await expect(page.locator('#chat-msg-160')).toBeAttached();
    expect(await distance()).toBeGreaterThan(150);
    expect(await fullyVisible(page, 160)).toBe(false);

    await log.evaluate((el) => { el.scrollTop = el.scrollHeight - el.clientHeight - 30; el.dispatchEvent(new Event('scroll')); });
    await push(page, 'bridge-chat', withMessages(many(62)));
    await expect(page.locator('#chat-msg-161')).toBeAttached();
    await expect.poll(() => fullyVisible(page, 161)).toBe(true);
    expect(await page.locator('#chat-msg-159').evaluate((row) => (window as unknown as { kept: Element }).kept === row)).toBe(true);
  });

  test('stays at the end when rows change size after they were drawn, and not once the player scrolled away', async ({ page }) => {
    await openChat(page, withMessages(many(60)));
    await expect.poll(() => fullyVisible(page, 159)).toBe(true);
    // A font or a picture arriving late: rows already drawn grow, the newest one last.
    const grow = (id: number) => page.locator(`#chat-msg-${String(id)}`).evaluate((row) => { (row as HTMLElement).style.paddingBottom = '120px'; });
    await grow(150);
    await expect.poll(() => fullyVisible(page, 159)).toBe(true);
    await grow(159);
    await expect.poll(() => fullyVisible(page, 159)).toBe(true);
    // The scroll event of the log's own move to its end, arriving after the content grew again.
    await page.locator('#chat-msg-158').evaluate((row) => {
      (row as HTMLElement).style.paddingBottom = '120px';
      document.getElementById('chat-log')?.dispatchEvent(new Event('scroll'));
    });
    await expect.poll(() => fullyVisible(page, 159)).toBe(true);

    const log = page.locator('#chat-log');
    await log.evaluate((el) => { el.scrollTop = 0; el.dispatchEvent(new Event('scroll')); });
    await grow(100);
    await expect(page.locator('#chat-msg-100')).toBeInViewport();
    expect(await log.evaluate((el) => el.scrollTop)).toBe(0);
  });

  test('a message whose time no date holds shows without one, and later messages show', async ({ page }) => {
    const outOfRange = message(40, '09:00:00', 'Lou', 'venu du futur', { at: 1e16 });
    await openChat(page, withMessages([message(39, '08:00:00', 'Max', 'avant'), outOfRange]));
    const log = page.getByRole('log');
    await expect(log.locator('#chat-msg-40')).toHaveText(/venu du futur/);
    await expect(log.locator('#chat-msg-40')).not.toHaveAttribute('title', /./);
    await expect(log.locator('.chat-time')).toHaveText(['08:00']);
    await expect(log.locator('.chat-day')).toHaveText(['Today']);
    await push(page, 'bridge-chat', withMessages([message(39, '08:00:00', 'Max', 'avant'), outOfRange, message(41, '09:10:00', 'Max', 'après')]));
    await expect(log.locator('#chat-msg-41')).toHaveText(/après/);
    await expect(log.locator('.chat-time')).toHaveText(['08:00', '09:10']);
  });

  test('a right click copies a message, and a quote brings its message back into view', async ({ page }) => {
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await openChat(page, withMessages([...many(40), message(200, '09:30:00', 'Alex', 'oui', { mine: true, reply: { id: 100, from: 'Lou', text: 'ligne 0' } })]));
    await page.locator('#chat-msg-200 .chat-bubble').click({ button: 'right' });
    await expect(page.locator('.chat-copied')).toHaveText('Message copied');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('oui');
    await page.locator('#chat-msg-200 .chat-quote').click();
    await expect(page.locator('#chat-msg-100')).toHaveClass(/flash/);
    await expect(page.locator('#chat-msg-100')).toBeInViewport();
  });
});

test.describe('chat compose', () => {
  test('refuses commands, sends trimmed text and keeps it when the game is gone', async ({ page }) => {
    await openChat(page);
    const input = page.locator('#chat-input');
    await expect(input).toHaveAttribute('placeholder', 'Message General');
    await expect(page.getByRole('button', { name: 'Send' })).toBeDisabled();
    await input.fill('   /tp 0 0 0');
    await input.press('Enter');
    await expect(page.getByRole('alert')).toHaveText('Commands (“/”) are typed in game.');
    await input.fill('  salut à tous  ');
    await expect(page.getByRole('alert')).toBeVisible();
    await page.evaluate(() => { window.__fakeHost?.setAnswer('bridge_send', { value: false }); });
    await input.press('Enter');
    await expect(page.getByRole('alert')).toHaveText('Message not sent: the game is no longer linked.');
    await expect(input).toHaveValue('  salut à tous  ');
    await input.fill('a'.repeat(30));
    await expect(input).toHaveValue('a'.repeat(20));
    expect(await sent(page, 'send')).toEqual([{ op: 'send', id: 1, text: 'salut à tous', confirmed: false, replyTo: 0 }]);
  });

  test('replies to a message, and Escape in the input cancels only the reply', async ({ page }) => {
    await openChat(page);
    await page.locator('#chat-msg-10').hover();
    await page.locator('#chat-msg-10').getByRole('button', { name: 'Reply' }).click();
    await expect(page.locator('.chat-replying')).toContainText('Replying to Lou');
    await expect(page.locator('#chat-input')).toBeFocused();
    await page.keyboard.press('Escape');
    await expect(page.locator('.chat-replying')).toHaveCount(0);
    await page.keyboard.press('Escape');
    await page.locator('#chat-msg-15').hover();
    await page.locator('#chat-msg-15').getByRole('button', { name: 'Reply' }).click();
    await page.locator('#chat-input').fill('oui');
    await page.locator('#chat-input').press('Enter');
    await expect(page.locator('#chat-input')).toHaveValue('');
    await expect(page.locator('.chat-replying')).toHaveCount(0);
    expect(await sent(page, 'send')).toEqual([{ op: 'send', id: 1, text: 'oui', confirmed: false, replyTo: 15 }]);
    expect(await callsOf(page, 'plugin:window|close')).toEqual([]);
  });

  test('vanished: two confirmations in General, none in a private conversation', async ({ page }) => {
    await openChat(page, { ...chat, vanish: true });
    await expect(page.locator('.chat-vanish')).toHaveText('You are vanished: a message in General reveals you are here.');
    const input = page.locator('#chat-input');
    await input.fill('coucou');
    await input.press('Enter');
    await expect(page.getByRole('alertdialog')).toContainText('You are vanished. Writing in General will tell players you are here.');
    await page.getByRole('button', { name: 'Continue' }).click();
    await input.fill('coucou !');
    await expect(page.getByRole('alertdialog')).toHaveCount(0);
    await input.press('Enter');
    await page.getByRole('button', { name: 'Continue' }).click();
    await expect(page.getByRole('button', { name: 'Send anyway' })).toBeFocused();
    await page.getByRole('button', { name: 'Send anyway' }).click();
    await page.getByRole('tab', { name: /Max/ }).click();
    await input.fill('psst');
    await input.press('Enter');
    expect(await sent(page, 'send')).toEqual([
      { op: 'send', id: 1, text: 'coucou !', confirmed: true, replyTo: 0 },
      { op: 'send', id: 2, text: 'psst', confirmed: false, replyTo: 0 },
    ]);
  });
});

test.describe('chat reactions and reports', () => {
  test('reports with a reason, shows the answer, and Escape closes a menu', async ({ page }) => {
    await openChat(page);
    const row = page.locator('#chat-msg-11');
    await row.hover();
    await row.getByRole('button', { name: 'Report' }).click();
    const menu = row.getByRole('group', { name: 'Report' });
    await expect(menu.getByRole('button')).toHaveText(['Harassment', 'Spam', 'Inappropriate', 'Other', '']);
    await menu.getByRole('button', { name: 'Spam' }).click();
    await expect(menu).toBeVisible();
    expect(await sent(page, 'report')).toEqual([{ op: 'report', message: 11, reason: 'spam' }]);
    await push(page, 'bridge-chat-media', { kind: 'report', key: '11', ok: true });
    await expect(menu.getByRole('status')).toHaveText('Thanks, the message was reported to the team.');
    await menu.getByRole('button', { name: 'Close' }).focus();
    await page.keyboard.press('Escape');
    await expect(menu).toHaveCount(0);
    expect(await callsOf(page, 'plugin:window|close')).toEqual([]);
    // Notices and the player's own texts without report rights offer no report.
    await expect(page.locator('#chat-msg-15').getByRole('button', { name: 'Report' })).toHaveCount(0);
    await expect(page.locator('#chat-msg-14')).toHaveCount(0);
  });

  test('reacts from the icon set the game sends once, and toggles a reaction', async ({ page }) => {
    const reacted = { ...general, messages: [message(10, '09:00:00', 'Lou', 'gg', { reactions: [{ item: 'orvane:plus_one', count: 3, mine: true }, { item: 'minecraft:cake', count: 1 }] })] };
    await openChat(page, { ...chat, tabs: [reacted] });
    await push(page, 'bridge-chat-media', { kind: 'reactions', icons: [{ item: 'minecraft:cake', data: png }, { item: 'orvane:plus_one' }] });
    const reactions = page.locator('.chat-reactions button');
    await expect(reactions.first()).toHaveAttribute('aria-pressed', 'true');
    await expect(reactions.first()).toHaveText('+13');
    await expect(page.getByRole('button', { name: 'cake: 1' })).not.toHaveClass(/mine/);
    await page.locator('#chat-msg-10').hover();
    await page.locator('#chat-msg-10').getByRole('button', { name: 'React' }).click();
    await page.getByRole('group', { name: 'React' }).getByRole('button', { name: 'cake' }).click();
    await expect(page.getByRole('group', { name: 'React' })).toHaveCount(0);
    await page.getByRole('button', { name: 'orvane:plus_one: 3' }).click();
    expect(await sent(page, 'reactionIcons')).toEqual([{ op: 'reactionIcons' }]);
    expect(await sent(page, 'react')).toEqual([
      { op: 'react', message: 10, item: 'minecraft:cake' },
      { op: 'react', message: 10, item: 'orvane:plus_one' },
    ]);
  });
});

test.describe('chat media', () => {
  test('asks once for a picture two messages share, and never loads an address the game names', async ({ page }) => {
    await openChat(page);
    await expect(page.locator('.chat-image')).toHaveText(['Loading…', 'Loading…']);
    await push(page, 'bridge-chat-media', { kind: 'image', key: 'shot-1', data: png });
    await expect(page.getByRole('img', { name: 'Image shared by Lou' })).toHaveAttribute('src', png);
    await push(page, 'bridge-chat-media', { kind: 'avatar', key: 'u-lou', data: 'https://example.org/face.png' });
    await expect(page.locator('.chat-avatar').first()).toHaveText('L');
    await expect(page.locator('.chat-avatar').first()).toHaveCSS('background-color', /^rgb/);
    await expect(page.locator('img[src^="https:"]')).toHaveCount(0);
    expect(await sent(page, 'image')).toEqual([{ op: 'image', media: 'shot-1' }]);
    expect(await sent(page, 'avatar')).toEqual([{ op: 'avatar', uuid: 'u-lou' }]);
  });

  test.describe('a picture that reads unavailable', () => {
    for (const [name, answer] of [
      ['a failed answer', { failed: true, data: png }],
      ['bytes that do not decode in a valid data: URL', { data: 'data:image/png;base64,AAAAAAAAAAAA' }],
    ] as const) {
      test(name, async ({ page }) => {
        await openChat(page);
        await push(page, 'bridge-chat-media', { kind: 'image', key: 'shot-1', ...answer });
        await expect(page.locator('.chat-image')).toHaveText(['Image unavailable', 'Image unavailable']);
        await expect(page.locator('.chat-image img')).toHaveCount(0);
      });
    }
  });

  test('listens for the answers before it asks: an answer given at once is shown', async ({ page }) => {
    // A game that answers within the request itself, before anything else runs.
    await page.addInitScript((picture) => {
      let host: typeof window.__orvane;
      Object.defineProperty(window, '__orvane', {
        configurable: true,
        get: () => host,
        set(value: NonNullable<typeof window.__orvane>) {
          const invoke = value.invoke.bind(value);
          value.invoke = (name, args) => {
            const result = invoke(name, args);
            const payload = (args?.payload ?? {}) as Record<string, unknown>;
            if (name === 'bridge_send' && payload.op === 'image') window.__fakeHost?.emit('bridge-chat-media', { kind: 'image', key: payload.media, data: picture });
            return result;
          };
          host = value;
        },
      });
    }, png);
    await openChat(page);
    await expect(page.getByRole('img', { name: 'Image shared by Lou' })).toHaveAttribute('src', png);
    expect(await sent(page, 'image')).toEqual([{ op: 'image', media: 'shot-1' }]);
  });

  test('place cards: one tile request per place, the player marked, distance and waypoint answers', async ({ page }) => {
    const places = {
      ...general,
      messages: [
        message(30, '09:00:00', 'Lou', '📌 X: 100, Y: 64, Z: 100 (overworld)'),
        message(31, '09:20:00', 'Max', '[name:"Base", x:100, y:64, z:100, dim:minecraft:overworld]'),
        message(32, '09:40:00', 'Max', '📍 X: 0, Y: 64, Z: 0 (minecraft:the_nether)'),
      ],
    };
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
    await openChat(page, { ...chat, tabs: [places] });
    const card = page.locator('#chat-msg-30 .chat-place');
    await expect(card.locator('.chat-place-info')).toHaveText('100 64 100 · Overworld');
    await expect(page.locator('#chat-msg-32 .chat-place-info')).toHaveText('0 64 0 · Nether');
    // Until a tile comes, the map area holds its text alone: the marks belong to the tile.
    await expect(card.locator('.chat-place-map')).toHaveText('Loading…');
    await expect(page.locator('.chat-pin')).toHaveCount(0);
    expect(await sent(page, 'map')).toEqual([
      { op: 'map', dim: 'overworld', x: 100, z: 100 },
      { op: 'map', dim: 'minecraft:the_nether', x: 0, z: 0 },
    ]);

    await push(page, 'bridge-chat-media', { kind: 'me', dim: 'overworld', x: 160, y: 70, z: 130 });
    await expect(card.locator('.chat-place-distance')).toHaveText('67 blocks away, to the north-west');
    await expect(page.locator('#chat-msg-32 .chat-place-distance')).toHaveCount(0);
    await push(page, 'bridge-chat-media', { kind: 'map', key: 'overworld:100:100', data: png });
    await expect(card.locator('.chat-place-map img')).toHaveAttribute('src', png);
    await expect(card.locator('.chat-pin')).toHaveClass('chat-pin place');
    await expect(card.locator('.chat-me')).toHaveAttribute('style', 'left: 75%; top: 75%;');

    const nether = page.locator('#chat-msg-32 .chat-place-map');
    await push(page, 'bridge-chat-media', { kind: 'map', key: 'minecraft:the_nether:0:0', failed: true });
    await expect(nether).toHaveText('Area unknown to your map');
    await expect(nether.locator('.chat-pin')).toHaveCount(0);

    await card.getByRole('button', { name: '+ Waypoint' }).click();
    expect(await sent(page, 'waypoint')).toEqual([{ op: 'waypoint', dim: 'overworld', x: 100, y: 64, z: 100, sender: 'Lou' }]);
    await push(page, 'bridge-chat-media', { kind: 'waypoint', key: 'overworld:100:64:100', ok: false });
    await expect(card.getByRole('button', { name: 'Waypoints are off here' })).toBeEnabled();
    await push(page, 'bridge-chat-media', { kind: 'waypoint', key: 'overworld:100:64:100', ok: true });
    await expect(card.getByRole('button', { name: 'Waypoint added' })).toBeDisabled();

    await card.getByRole('button', { name: 'Copy the coordinates' }).click();
    await expect(card.getByRole('button', { name: 'Copied' })).toBeVisible();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe('100 64 100');
    await card.getByRole('button', { name: 'Open in game' }).click();
    expect(await sent(page, 'openMap')).toEqual([{ op: 'openMap', dim: 'overworld', x: 100, y: 64, z: 100 }]);
  });

  test('shares a photo from the picker, which closes once the game took it', async ({ page }) => {
    await openChat(page);
    const attach = page.getByRole('button', { name: 'My captures' });
    await attach.click();
    await expect(attach).toHaveAttribute('aria-expanded', 'true');
    const picker = page.locator('#chat-photos');
    await expect(picker).toContainText('My captures, to send to General');
    await expect(picker).toContainText('Loading…');
    await push(page, 'bridge-chat-media', { kind: 'photos', items: [{ name: 'a.png', thumb: png }, { name: 'b.png', thumb: png }] });
    await expect(picker.getByRole('button', { name: 'a.png' })).toBeFocused();
    await picker.getByRole('button', { name: 'b.png' }).click();
    await expect(picker.getByRole('button', { name: /b\.png/ })).toHaveAttribute('aria-busy', 'true');
    await expect(picker.getByRole('button', { name: 'a.png' })).toBeDisabled();
    await push(page, 'bridge-chat-media', { kind: 'shared', name: 'b.png', ok: false, error: 'Trop grande' });
    await expect(picker.getByRole('alert')).toHaveText('Trop grande');
    await expect(picker.getByRole('button', { name: 'a.png' })).toBeEnabled();
    await picker.getByRole('button', { name: 'a.png' }).click();
    await push(page, 'bridge-chat-media', { kind: 'shared', name: 'a.png', ok: true });
    await expect(picker).toHaveCount(0);
    expect(await sent(page, 'sharePhoto')).toEqual([
      { op: 'sharePhoto', id: 1, name: 'b.png' },
      { op: 'sharePhoto', id: 1, name: 'a.png' },
    ]);
    await attach.click();
    await push(page, 'bridge-chat-media', { kind: 'photos', items: [] });
    await expect(picker).toContainText('No shareable capture');
    await picker.getByRole('button', { name: 'Close' }).focus();
    await page.keyboard.press('Escape');
    await expect(picker).toHaveCount(0);
    expect(await sent(page, 'photos')).toHaveLength(2);
    expect(await callsOf(page, 'plugin:window|close')).toEqual([]);
  });
});
