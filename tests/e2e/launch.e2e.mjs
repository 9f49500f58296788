// Launching the game through the real window: after the legal acceptance, a sign-in and an
// installation from the fake world, `launch_game` from the page starts the test game (the
// fake world's runtime Java is fake_java, which also played the loader installer), `main` is
// hidden while it runs, and the game's crash brings `main` back with a "game-crashed" event
// in the page. A left click on the tray icon meanwhile opens the optimization window
// (tests/fakes/fake_desktop_bus plays the tray on the session bus).
//
//   node --test tests/e2e/launch.e2e.mjs   with ORVANE_LAUNCHER and ORVANE_FAKE_WORLD set
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { runTool } from './outside_tools.mjs';
import { installSignedIn, invokeIn, isolatedEnv, openOnFakeWorld, startFakeTray, stopLauncher } from './sandbox.mjs';
import { until } from './webdriver.mjs';

assert.ok(process.env.ORVANE_LAUNCHER, 'ORVANE_LAUNCHER names the launcher of the test build');
assert.ok(process.env.ORVANE_FAKE_DESKTOP_BUS, 'ORVANE_FAKE_DESKTOP_BUS names the fake tray watcher of the test build');

describe('launching the game through the page', () => {
  let driver;
  let sandbox;
  let world;
  let root;
  let hold;
  let dump;
  let tray;
  let trayLines;

  before(async () => {
    sandbox = isolatedEnv();
    ({ tray, lines: trayLines } = await startFakeTray(sandbox.env));
    root = path.join(sandbox.root, 'games', 'Orvane Valtrek');
    hold = path.join(sandbox.root, 'game-may-end');
    dump = path.join(sandbox.root, 'game.json');
    // The game inherits the launcher's environment: these drive the test game (and leave
    // fake_java alone when it plays the loader installer).
    const gameEnv = {
      FAKE_JAVA_DUMP: dump,
      FAKE_JAVA_HOLD: hold,
      FAKE_JAVA_CRASH: '---- Minecraft Crash Report ----\nDescription: Rendering overlay\n\njava.lang.IllegalStateException: e2e\n',
      FAKE_JAVA_CRASH_DELAY_MS: '100',
      FAKE_JAVA_EXIT: '1',
      ORVANE_ATTESTATION: 'stale',
    };
    ({ world, driver } = await openOnFakeWorld(sandbox, gameEnv));
  });

  after(async () => {
    if (hold) writeFileSync(hold, '');
    await stopLauncher(driver, sandbox);
    world?.stdin.end();
    tray?.stdin.end();
  });

  it('hides the launcher while the game runs and brings it back with the crash', async () => {
    assert.equal(await installSignedIn(driver, root), '1.0.0');
    assert.equal(existsSync(dump), false, 'the installer run is not the game');
    await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__crashes = [];
      window.__orvane.listen('game-crashed', (event) => window.__crashes.push(event.payload)).then(() => done(true));`);
    assert.deepEqual(await invokeIn(driver, 'game_launched', {}), { ok: true, value: false });

    assert.deepEqual(await invokeIn(driver, 'launch_game', { ramMb: 4096 }), { ok: true, value: null });
    const game = await until('the game to start', () => (existsSync(dump) ? JSON.parse(readFileSync(dump, 'utf8')) : null));
    assert.equal(game.cwd, root);
    assert.equal(game.argv[0], path.join(root, 'runtime/java-runtime-delta/bin/java'));
    // The class path is made of what the installation left: the vanilla profile's libraries
    // for this system and the client jar of the version the loader's profile inherits.
    const classpath = game.argv[game.argv.indexOf('-cp') + 1].split(':');
    assert.equal(classpath.at(-1), path.join(root, 'versions/1.21.1/1.21.1.jar'));
    assert.ok(classpath.length > 1);
    for (const entry of classpath) assert.ok(statSync(entry).isFile(), entry);
    assert.deepEqual(game.argv.slice(-3), ['net.minecraft.client.main.Main', '--username', 'Alex_Orvane']);
    assert.equal(game.env.ORVANE_ATTESTATION, 'e2e-attestation');
    assert.equal(game.env.ORVANE_PACK_VERSION, '1.0.0');
    assert.match(game.env.ORVANE_BRIDGE, /^\d+:[0-9a-f]{64}$/);

    await until('main to be hidden', () => driver.execute('return document.hidden;'));
    const item = JSON.parse(await until('the tray icon', () => trayLines.find((line) => line.includes('"registered"'))));
    runTool('gdbus', ['call', '--session', '--dest', item.registered, '--object-path', '/StatusNotifierItem',
      '--method', 'org.kde.StatusNotifierItem.Activate', '1880', '1060'], { env: sandbox.env });
    await until('the optimization window', async () => (await driver.command('GET', '/window/handles')).length === 2);
    assert.equal(await driver.execute('return document.hidden;'), true, 'the launcher stays hidden during the game');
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
