// The end signals a session, a terminal or Ctrl-C sends: the launcher ends as when its last
// window closes, through its exit handling (the window records written) and with code 0,
// instead of dying with the records of its last moments unsaved.
//
//   node --test tests/e2e/signals.e2e.mjs   with ORVANE_LAUNCHER set, on a display
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, rmSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { launcherWindow, positionOf, xdotool } from './outside_tools.mjs';
import { exitOf } from './processes.mjs';
import { isolatedEnv, removeSandbox } from './sandbox.mjs';
import { until } from './webdriver.mjs';

const launcher = process.env.ORVANE_LAUNCHER;
assert.ok(launcher, 'ORVANE_LAUNCHER names the launcher of the test build');

describe('end signals', () => {
  let sandbox;
  let running;

  before(() => {
    sandbox = isolatedEnv();
  });

  after(() => {
    if (running && running.exitCode === null && running.signalCode === null) running.kill('SIGKILL');
    if (sandbox) removeSandbox(sandbox.root);
  });

  const windowsJson = () => path.join(sandbox.env.XDG_CONFIG_HOME, 'VozudaDezuzud', 'windows.json');
  const savedMain = () => (existsSync(windowsJson()) ? JSON.parse(readFileSync(windowsJson(), 'utf8')).main : undefined);

  for (const [signal, place] of [['SIGTERM', [311, 207]], ['SIGINT', [257, 133]], ['SIGHUP', [402, 171]]]) {
    it(`${signal} saves the windows and exits with 0`, async () => {
      rmSync(windowsJson(), { force: true });
      running = spawn(launcher, [], { env: sandbox.env, stdio: ['ignore', 'ignore', 'inherit'] });
      const main = await launcherWindow('Orvane Valtrek');
      // The first place of the window is saved by the launcher's periodic saver: it runs.
      await until('the first place to be saved', () => savedMain() !== undefined, 5000);
      xdotool('windowmove', '--sync', main, place[0], place[1]);
      const moved = positionOf(main);
      // At once: the launcher takes in the move the display already sent it before it saves.
      running.kill(signal);
      assert.deepEqual(await exitOf(running, `the launcher after ${signal}`), { code: 0, signal: null });
      const saved = savedMain();
      assert.deepEqual({ x: saved.x, y: saved.y }, moved);
    });
  }
});
