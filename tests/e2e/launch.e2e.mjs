// Launching the game through the real window: after the legal acceptance and a sign-in
// against the fake world, `launch_game` from the page starts the test game (fake_java in the
// installation's runtime folder), `main` is hidden while it runs, and the game's crash brings
// `main` back with a "game-crashed" event in the page.
//
//   node --test tests/e2e/launch.e2e.mjs   with ORVANE_LAUNCHER, ORVANE_FAKE_WORLD and ORVANE_FAKE_JAVA set
import assert from 'node:assert/strict';
import { chmodSync, copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invokeIn, isolatedEnv, removeSandbox, startFakeWorld } from './sandbox.mjs';
import { Driver, until } from './webdriver.mjs';

const launcher = process.env.ORVANE_LAUNCHER;
const fakeJava = process.env.ORVANE_FAKE_JAVA;
assert.ok(launcher && fakeJava, 'ORVANE_LAUNCHER and ORVANE_FAKE_JAVA name the test build');

// An installed game as the installation leaves it: the two profiles, one mod recorded with
// its digest, the test game as the runtime's Java executable, and the install record.
function writeInstallation(root, dataFolder) {
  const put = (relative, text) => {
    mkdirSync(path.dirname(path.join(root, relative)), { recursive: true });
    writeFileSync(path.join(root, relative), text);
  };
  put('versions/1.21.1/1.21.1.json', JSON.stringify({
    mainClass: 'net.minecraft.client.main.Main',
    assetIndex: { id: '17' },
    arguments: { jvm: ['-cp', '${classpath}'], game: ['--username', '${auth_player_name}'] },
  }));
  put('versions/neoforge-21.1.77/neoforge-21.1.77.json', JSON.stringify({ inheritsFrom: '1.21.1' }));
  put('mods/pack-mod.jar', 'a mod of the pack');
  mkdirSync(path.join(root, 'runtime/bin'), { recursive: true });
  copyFileSync(fakeJava, path.join(root, 'runtime/bin/java'));
  chmodSync(path.join(root, 'runtime/bin/java'), 0o755);
  mkdirSync(dataFolder, { recursive: true });
  writeFileSync(path.join(dataFolder, 'install.json'), JSON.stringify({
    root,
    modpack_version: '1.0.0',
    files: { 'mods/pack-mod.jar': { sha256: createHash('sha256').update('a mod of the pack').digest('hex'), category: 'mod' } },
    owned_dirs: [],
    launch: { version_id: 'neoforge-21.1.77', java: 'runtime/bin/java' },
  }));
}

describe('launching the game through the page', () => {
  let driver;
  let sandbox;
  let world;
  let root;
  let hold;
  let dump;

  before(async () => {
    sandbox = isolatedEnv();
    root = path.join(sandbox.root, 'Orvane Valtrek');
    hold = path.join(sandbox.root, 'game-may-end');
    dump = path.join(sandbox.root, 'game.json');
    writeInstallation(root, path.join(sandbox.env.XDG_CONFIG_HOME, 'VozudaDezuzud'));
    const settingsFile = path.join(sandbox.root, 'settings.json');
    world = await startFakeWorld(settingsFile, sandbox.env);
    // The game inherits the launcher's environment: these drive the test game.
    const gameEnv = {
      FAKE_JAVA_DUMP: dump,
      FAKE_JAVA_HOLD: hold,
      FAKE_JAVA_CRASH: '---- Minecraft Crash Report ----\nDescription: Rendering overlay\n\njava.lang.IllegalStateException: e2e\n',
      FAKE_JAVA_CRASH_DELAY_MS: '100',
      FAKE_JAVA_EXIT: '1',
      ORVANE_ATTESTATION: 'stale',
    };
    driver = await Driver.start({ ...sandbox.env, ...gameEnv, ORVANE_SETTINGS: settingsFile });
    await driver.newSession(launcher, ['--automation']);
    await until('the page', () => driver.execute(`return document.readyState === 'complete' && !!window.__orvane;`));
  });

  after(async () => {
    if (hold) writeFileSync(hold, '');
    await driver?.stop();
    world?.stdin.end();
    if (sandbox) removeSandbox(sandbox.root);
  });

  it('hides the launcher while the game runs and brings it back with the crash', async () => {
    const digest = createHash('sha256').update('cgu').digest('hex');
    const accepted = await invokeIn(driver, 'legal_accept', {
      version: 'v1', language: 'fr', documents: [{ id: 'cgu', sha256: digest, accepted_at: 1 }],
    });
    assert.equal(accepted.ok, true, accepted.error);
    const begun = await invokeIn(driver, 'login_begin', {});
    assert.equal(begun.ok, true, begun.error);
    assert.equal((await invokeIn(driver, 'login_finish', { code: begun.value })).ok, true);
    await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__crashes = [];
      window.__orvane.listen('game-crashed', (event) => window.__crashes.push(event.payload)).then(() => done(true));`);
    assert.deepEqual(await invokeIn(driver, 'game_launched', {}), { ok: true, value: false });

    assert.deepEqual(await invokeIn(driver, 'launch_game', { ramMb: 4096 }), { ok: true, value: null });
    const game = await until('the game to start', () => (existsSync(dump) ? JSON.parse(readFileSync(dump, 'utf8')) : null));
    assert.equal(game.cwd, root);
    assert.equal(game.argv[0], path.join(root, 'runtime/bin/java'));
    assert.deepEqual(game.argv.slice(-3), ['net.minecraft.client.main.Main', '--username', 'Alex_Orvane']);
    assert.equal(game.env.ORVANE_ATTESTATION, 'e2e-attestation');
    assert.equal(game.env.ORVANE_PACK_VERSION, '1.0.0');
    assert.match(game.env.ORVANE_BRIDGE, /^\d+:[0-9a-f]{64}$/);

    await until('main to be hidden', () => driver.execute('return document.hidden;'));
    assert.deepEqual(await invokeIn(driver, 'game_launched', {}), { ok: true, value: true });
    assert.deepEqual(await invokeIn(driver, 'launch_game', { ramMb: 4096 }), { ok: false, error: 'le jeu est déjà lancé' });

    writeFileSync(hold, '');
    const crashes = await until('the crash event', async () => {
      const got = await driver.execute('return window.__crashes;');
      return got.length > 0 ? got : null;
    }, 20000);
    assert.deepEqual(crashes, [{
      code: 1,
      report: 'crash-fake-client.txt',
      summary: ['Rendering overlay', 'java.lang.IllegalStateException: e2e'],
    }]);
    await until('main to be shown again', async () => !(await driver.execute('return document.hidden;')));
    assert.deepEqual(await invokeIn(driver, 'game_launched', {}), { ok: true, value: false });
  });
});
