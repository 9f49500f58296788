// Support and statistics through the real window, against the fake world: the statistics
// question shows because the core says it was never asked, and the hub receives no batch
// before the player consents, then a first one (with the machine's figures) after; a support
// link given to a second start brings the launcher forward with the support dialog of its
// ticket, whose export writes the zip of the game's logs into Downloads with every token
// masked.
//
//   node --test tests/e2e/support.e2e.mjs   with ORVANE_LAUNCHER and ORVANE_FAKE_WORLD set
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { inflateRawSync } from 'node:zlib';
import { invokeIn, isolatedEnv, openOnFakeWorld, stopLauncher } from './sandbox.mjs';
import { until } from './webdriver.mjs';

const launcher = process.env.ORVANE_LAUNCHER;
assert.ok(launcher, 'ORVANE_LAUNCHER names the launcher of the test build');

const currentToken = 'fake-minecraft-access';
const earlierToken = 'eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJvbGQifQ.b2xkLXNpZ25hdHVyZQ';

// The entries of a zip file: name, DOS time and date, Unix mode and text, from its central
// directory.
function readZip(file) {
  const zip = readFileSync(file);
  const entries = [];
  for (let at = zip.indexOf('PK\x01\x02'); at >= 0; at = zip.indexOf('PK\x01\x02', at + 4)) {
    const method = zip.readUInt16LE(at + 10);
    const size = zip.readUInt32LE(at + 20);
    const nameLength = zip.readUInt16LE(at + 28);
    const extraLength = zip.readUInt16LE(at + 30);
    const commentLength = zip.readUInt16LE(at + 32);
    const local = zip.readUInt32LE(at + 42);
    const name = zip.subarray(at + 46, at + 46 + nameLength).toString('utf8');
    const dataAt = local + 30 + zip.readUInt16LE(local + 26) + zip.readUInt16LE(local + 28);
    const data = zip.subarray(dataAt, dataAt + size);
    entries.push({
      name,
      time: zip.readUInt16LE(at + 12),
      date: zip.readUInt16LE(at + 14),
      mode: zip.readUInt32LE(at + 38) >>> 16,
      text: (method === 8 ? inflateRawSync(data) : data).toString('utf8'),
    });
    at += 46 + nameLength + extraLength + commentLength - 4;
  }
  return entries;
}

describe('support and statistics in the page', () => {
  let driver;
  let sandbox;
  let world;
  let root;
  let hold;
  let dump;
  let downloads;
  let telemetryLog;
  const batches = () => (existsSync(telemetryLog) ? readFileSync(telemetryLog, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line)) : []);

  before(async () => {
    sandbox = isolatedEnv();
    root = path.join(sandbox.root, 'games', 'Orvane Valtrek');
    hold = path.join(sandbox.root, 'game-may-end');
    dump = path.join(sandbox.root, 'game.json');
    telemetryLog = path.join(sandbox.root, 'telemetry.jsonl');
    downloads = path.join(sandbox.env.HOME, 'Downloads');
    mkdirSync(downloads);
    writeFileSync(path.join(sandbox.env.XDG_CONFIG_HOME, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    const gameEnv = {
      FAKE_JAVA_DUMP: dump,
      FAKE_JAVA_HOLD: hold,
      FAKE_JAVA_LOGS: `the session token ${currentToken} once more`,
      FAKE_JAVA_DEBUG_LOG: `[--username, Alex_Orvane, --accessToken, earlier-opaque-token, --version, 1.21.1]\n` +
        `an earlier session: Bearer ${earlierToken}\n`,
    };
    ({ world, driver } = await openOnFakeWorld(sandbox, gameEnv, { worldFlags: ['--telemetry-log', telemetryLog] }));
  });

  after(async () => {
    if (hold) writeFileSync(hold, '');
    await stopLauncher(driver, sandbox);
    world?.stdin.end();
  });

  it('asks the statistics question, and the hub hears nothing before the answer', async () => {
    // The legal documents first, each read to its end and ticked.
    for (let step = 1; step <= 4; step++) {
      await until(`document ${step}`, () => driver.execute(`
        const panel = document.querySelector('.legal-text');
        if (!panel) return false;
        panel.scrollTop = panel.scrollHeight;
        return !document.querySelector('.legal-check input').disabled;`));
      await driver.click(await driver.execute(`return document.querySelector('.legal-check input');`));
      await driver.click(await driver.execute(`return document.querySelector('.legal-actions button.primary:not([disabled])');`));
    }
    await until('the consent screen', () => driver.execute(`return !!document.querySelector('.tele-box');`));
    const settings = await invokeIn(driver, 'telemetry_settings', {});
    assert.equal(settings.value.asked, false);
    assert.deepEqual(batches(), [], 'nothing is sent before consent');

    await driver.click(await driver.execute(`return document.querySelector('.tele-box button.primary');`));
    await until('the main layout', () => driver.execute(`return !!document.querySelector('nav.rail') && !document.querySelector('.tele-box');`));
    const answered = await invokeIn(driver, 'telemetry_settings', {});
    assert.deepEqual({ ...answered.value, install_id: undefined }, { telemetry: true, install_id: undefined, asked: true, scope: 2 });
  });

  it('packs the logs of a game run, asked for by a support link, with every token masked', async () => {
    assert.equal((await invokeIn(driver, 'login_finish', { code: (await invokeIn(driver, 'login_begin', {})).value })).ok, true);
    assert.deepEqual(await invokeIn(driver, 'install_or_update', { installDir: root, version: null }), { ok: true, value: '1.0.0' });
    assert.deepEqual(await invokeIn(driver, 'launch_game', { ramMb: 4096 }), { ok: true, value: null });
    await until('the game to start', () => existsSync(dump));
    writeFileSync(hold, '');
    await until('main to be shown again', async () => !(await driver.execute('return document.hidden;')), 20000);

    assert.deepEqual(await invokeIn(driver, 'plugin:window|minimize', {}), { ok: true, value: null });
    const second = spawnSync(launcher, ['orvane://support/logs/?ticket=42'], { env: sandbox.env, timeout: 15000, encoding: 'utf8' });
    assert.equal(second.status, 0, second.stderr);
    const title = await until('the support dialog', () => driver.execute(`return document.querySelector('.crash #crash-title')?.textContent ?? null;`));
    assert.match(title, /#42$/);
    await until('the launcher to come forward', async () => !(await invokeIn(driver, 'plugin:window|is_minimized', {})).value);
    assert.deepEqual(await invokeIn(driver, 'take_support_request', {}), { ok: true, value: null }, 'the page took the request');

    await driver.click(await driver.execute(`return document.querySelector('.crash button.primary');`));
    await until('the export', () => driver.execute(`return document.querySelector('.crash-ok, .crash-error')?.className ?? null;`));
    assert.equal(await driver.execute(`return document.querySelector('.crash-error')?.textContent ?? null;`), null);
    const archives = readdirSync(downloads);
    assert.equal(archives.length, 1, archives.join(', '));
    assert.match(archives[0], /^orvane-journaux-\d+\.zip$/);

    const entries = readZip(path.join(downloads, archives[0]));
    assert.deepEqual(entries.map((entry) => entry.name), ['launcher.txt', 'logs/latest.log', 'logs/debug.log']);
    for (const entry of entries) {
      assert.deepEqual([entry.time, entry.date, entry.mode], [0, 0x21, 0o100644], entry.name);
      for (const token of [currentToken, earlierToken, 'earlier-opaque-token'])
        assert.ok(!entry.text.includes(token), `${entry.name}: ${entry.text}`);
    }
    assert.match(entries[0].text, /^Orvane Valtrek launcher \S+\nJoueur : Alex_Orvane\nUUID : \S+\nPartie lancée à \d+ \(secondes Unix\)\n$/);
    assert.match(entries[1].text, /\nthe session token <masqué> once more\n$/);
    assert.equal(entries[2].text,
      '[--username, Alex_Orvane, --accessToken, <masqué>, --version, 1.21.1]\nan earlier session: Bearer <masqué>\n');
  });

  it('sends the first batch after consent, with the machine once', async () => {
    const consent = (await invokeIn(driver, 'telemetry_settings', {})).value;
    // The uploader waits 30 s after the first event it sees (the installation's).
    const sent = await until('the first batch', () => (batches().length > 0 ? batches() : null), 45000, 500);
    assert.equal(sent[0].install_id, consent.install_id);
    assert.ok(sent[0].hw, JSON.stringify(sent[0]));
    assert.equal(sent[0].hw.os, 'linux');
    const events = sent.flatMap((batch) => batch.events.map((event) => event.event));
    assert.ok(events.includes('install_ok'), events.join(', '));
    assert.ok(!events.includes('launcher_start'), 'the start before consent was not recorded');
    assert.equal(sent.filter((batch) => batch.hw).length, 1);
  });
});
