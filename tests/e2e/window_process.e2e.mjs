// The launcher's windows name their process to the desktop (_NET_WM_PID, with the host in
// WM_CLIENT_MACHINE), so that a desktop can offer to end a launcher that stopped answering:
// the launcher window and both tool windows, opened from the tray. Also with a file
// /.flatpak-info at the root, which makes the toolkit believe it runs in a sandbox and leave
// the process id out: tests/with-flatpak-info lays one over the root for the launcher alone.
//
//   node --test tests/e2e/window_process.e2e.mjs   with ORVANE_LAUNCHER and
//   ORVANE_FAKE_DESKTOP_BUS set, on a display, as root for the second case
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { hostname } from 'node:os';
import path from 'node:path';
import { after, afterEach, before, describe, it } from 'node:test';
import { launcherWindow, xprop } from './outside_tools.mjs';
import { exitOf } from './processes.mjs';
import { chooseTrayEntry, isolatedEnv, removeSandbox, startFakeTray } from './sandbox.mjs';
import { until } from './webdriver.mjs';

const launcher = process.env.ORVANE_LAUNCHER;
assert.ok(launcher, 'ORVANE_LAUNCHER names the launcher of the test build');
assert.ok(process.env.ORVANE_FAKE_DESKTOP_BUS, 'ORVANE_FAKE_DESKTOP_BUS names the fake tray watcher of the test build');
const withFlatpakInfo = path.resolve(import.meta.dirname, '..', 'with-flatpak-info');

// Whether tests/with-flatpak-info can make its mount namespace here (it ends with 77 when
// it cannot).
function flatpakInfoRefusal() {
  const probe = spawnSync(withFlatpakInfo, ['test', '-e', '/.flatpak-info'], { encoding: 'utf8', timeout: 15_000 });
  if (probe.status === 0) return null;
  return probe.status === 77 ? probe.stderr.trim() : `tests/with-flatpak-info failed: ${probe.error?.message ?? probe.stderr}`;
}

describe('the process behind each window', () => {
  let sandbox;
  let running;
  let tray;

  before(() => {
    sandbox = isolatedEnv();
  });

  afterEach(async () => {
    if (running && running.exitCode === null && running.signalCode === null) running.kill('SIGKILL');
    tray?.tray.stdin.end();
    if (tray) await exitOf(tray.tray, 'the fake tray');
    running = tray = undefined;
  });

  after(() => removeSandbox(sandbox.root));

  for (const [what, prefix, refusal] of [
    ['as the toolkit leaves it', [], () => null],
    ['with /.flatpak-info at the root', [withFlatpakInfo], flatpakInfoRefusal],
  ]) {
    it(`is on the launcher window and both tool windows, ${what}`, async (t) => {
      const refused = refusal();
      if (refused) {
        t.skip(`no /.flatpak-info can be laid over the root here: ${refused}`);
        return;
      }
      tray = await startFakeTray(sandbox.env);
      const command = [...prefix, launcher];
      running = spawn(command[0], command.slice(1), { env: sandbox.env, stdio: ['ignore', 'ignore', 'inherit'] });
      const item = JSON.parse(await until('the tray icon', () => tray.lines.find((line) => line.includes('"registered"')))).registered;
      await chooseTrayEntry(sandbox.env, item, 'Orvane Chat');
      await chooseTrayEntry(sandbox.env, item, 'Orvane Optimization');
      for (const title of ['Orvane Valtrek', 'Orvane Chat', 'Orvane Optimization']) {
        const shown = xprop(await launcherWindow(title), '_NET_WM_PID', 'WM_CLIENT_MACHINE');
        assert.match(shown, new RegExp(`^_NET_WM_PID\\(CARDINAL\\) = ${running.pid}$`, 'm'), `${title}: ${shown}`);
        assert.match(shown, new RegExp(`^WM_CLIENT_MACHINE\\(STRING\\) = "${hostname()}"$`, 'm'), `${title}: ${shown}`);
      }
      await chooseTrayEntry(sandbox.env, item, 'Quit');
      assert.deepEqual(await exitOf(running, 'the launcher'), { code: 0, signal: null });
    });
  }
});
