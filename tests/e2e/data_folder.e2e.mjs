// A FIFO in the data folder, in place of a file the launcher reads (the main thread reads
// several at start and at each use; tasks read the others): the launcher still comes up and
// answers, each file reading as its unreadable case, and an end signal still ends it.
//
//   node --test tests/e2e/data_folder.e2e.mjs   with ORVANE_LAUNCHER set, on a display
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, describe, it } from 'node:test';
import { isDeepStrictEqual } from 'node:util';
import { invokeIn, isolatedEnv, removeSandbox } from './sandbox.mjs';
import { Driver, until } from './webdriver.mjs';

const launcher = process.env.ORVANE_LAUNCHER;
assert.ok(launcher, 'ORVANE_LAUNCHER names the launcher of the test build');

const defaultDesktop = { close_to_tray: false, notifications: true, social: false, monitor: null, opening_simple: false };

// Each file, the command that reads it, and whether the answer is the file's unreadable case.
const files = [
  ['settings.json', 'telemetry_settings', (answer) => answer.ok && !answer.value.asked && !answer.value.telemetry],
  ['desktop.json', 'desktop_settings', (answer) => answer.ok && isDeepStrictEqual(answer.value, defaultDesktop)],
  ['windows.json', 'window_pinned', (answer) => answer.ok && answer.value === false],
  ['install.json', 'install_status', (answer) => !answer.ok && answer.error.startsWith('io: pas un fichier ordinaire: ')],
  ['legal.json', 'legal_status', (answer) => answer.ok && answer.value === null],
];

// The process state letter of `pid`, or null once it is gone.
function processState(pid) {
  try {
    return /^State:\s+(\S)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1];
  } catch {
    return null;
  }
}

const ended = (pid) => ['Z', null].includes(processState(pid));

describe('a FIFO in the data folder', () => {
  let run;

  // A launcher that froze (the fault these tests catch) holds the driver's requests: it is
  // killed first, so that the test's own time limit ends in a clean failure.
  afterEach(async () => {
    if (!run) return;
    const pid = existsSync(run.pidFile) ? Number(readFileSync(run.pidFile, 'utf8')) : null;
    if (pid && !ended(pid)) process.kill(pid, 'SIGKILL');
    await run.driver?.stop();
    removeSandbox(run.sandbox.root);
    run = undefined;
  });

  for (const [file, command, readsAsUnreadable] of files) {
    it(`at ${file}: the launcher comes up, answers and ends at SIGTERM`, { timeout: 60000 }, async () => {
      const sandbox = isolatedEnv();
      const dataFolder = path.join(sandbox.env.XDG_CONFIG_HOME, 'VozudaDezuzud');
      mkdirSync(dataFolder);
      execFileSync('mkfifo', [path.join(dataFolder, file)]);
      // The driver starts the launcher through this script, which tells its process id (the
      // exec keeps it), so that the signal goes to that launcher and no other.
      run = { sandbox, pidFile: path.join(sandbox.root, 'launcher.pid') };
      const program = path.join(sandbox.root, 'launcher');
      writeFileSync(program, `#!/bin/sh\necho $$ > '${run.pidFile}'\nexec '${launcher}' "$@"\n`, { mode: 0o755 });
      run.driver = await Driver.start(sandbox.env);
      const { driver } = run;
      await driver.newSession(program, ['--automation']);
      await until('the page', () => driver.execute(`return document.readyState === 'complete' && !!window.__orvane;`));
      for (const [, name] of files) {
        const answer = await invokeIn(driver, name, {});
        if (name === command) assert.ok(readsAsUnreadable(answer), `${name}: ${JSON.stringify(answer)}`);
        else assert.ok(answer.ok, `${name}: ${JSON.stringify(answer)}`);
      }
      const pid = Number(readFileSync(run.pidFile, 'utf8'));
      process.kill(pid, 'SIGTERM');
      // Gone, or ended and not yet reaped by the driver.
      await until('the launcher to end after SIGTERM', () => ended(pid), 10000);
    });
  }
});
