// The launcher's windows name their process to the desktop (_NET_WM_PID, with the host in
// WM_CLIENT_MACHINE), so that a desktop can offer to end a launcher that stopped answering:
// the launcher window and both tool windows, opened from the tray. Also with a file
// /.flatpak-info at the root, which makes the toolkit believe it runs in a sandbox and leave
// the process id out: tests/with-flatpak-info lays one over the root for the launcher alone.
// The id stays out where the display server cannot see the launcher's process (a process-id
// namespace of its own, as in a real sandbox), where it would name another process.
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

// Why `prefix` cannot run a command here (tests/with-flatpak-info ends with 77 where it cannot
// make its mount namespace; unshare says that it is not permitted), or null when it can.
function refusalOf(prefix) {
  if (prefix.length === 0) return null;
  const probe = spawnSync(prefix[0], [...prefix.slice(1), 'true'], { encoding: 'utf8', timeout: 15_000 });
  if (probe.status === 0) return null;
  if (probe.status === 77 || /not permitted|Permission denied/.test(probe.stderr)) return probe.stderr.trim();
  throw new Error(`${prefix.join(' ')} true: ${probe.error?.message ?? `exit ${probe.status}`} ${probe.stderr}`);
}

// The launcher in a process-id namespace of its own, where its id means nothing to the display.
const ownPidNamespace = ['unshare', '--pid', '--fork', '--kill-child', '--mount-proc'];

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

  for (const [what, prefix, idShown] of [
    ['as the toolkit leaves it', [], true],
    ['with /.flatpak-info at the root', [withFlatpakInfo], true],
    // The toolkit leaves the id out there for this case: the launcher must not put back a
    // number that names another process on the display's side.
    ['except where the display cannot see the process, with /.flatpak-info', [withFlatpakInfo, ...ownPidNamespace], false],
  ]) {
    it(`is on the launcher window and both tool windows, ${what}`, async (t) => {
      const refused = refusalOf(prefix);
      if (refused) {
        t.skip(`not possible here: ${refused}`);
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
        const pid = idShown ? new RegExp(`^_NET_WM_PID\\(CARDINAL\\) = ${running.pid}$`, 'm') : /^_NET_WM_PID: +not found\.$/m;
        assert.match(shown, pid, `${title}: ${shown}`);
        assert.match(shown, new RegExp(`^WM_CLIENT_MACHINE\\(STRING\\) = "${hostname()}"$`, 'm'), `${title}: ${shown}`);
      }
      await chooseTrayEntry(sandbox.env, item, 'Quit');
      assert.deepEqual(await exitOf(running, 'the launcher'), { code: 0, signal: null });
    });
  }
});
