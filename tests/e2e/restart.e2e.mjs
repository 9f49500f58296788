// The launcher's restart as an update uses it: the program file is replaced by a rename,
// then the page asks for a restart. The process runs the new file in place (same process,
// new image), takes the single-instance lock again and answers later starts.
//
// The exec ends the WebDriver session (the driver sees its browser's connection drop), so
// everything after it is watched from outside: /proc, the lock and a second start.
//
//   node --test tests/e2e/restart.e2e.mjs   with ORVANE_LAUNCHER=<test build binary>
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, readFileSync, readlinkSync, renameSync, statSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { invokeIn, isolatedEnv, launcherOf, removeSandbox } from './sandbox.mjs';
import { Driver, until } from './webdriver.mjs';

const launcher = process.env.ORVANE_LAUNCHER;
assert.ok(launcher, 'ORVANE_LAUNCHER names the launcher of the test build');

// Puts a fresh copy of the launcher at `target` the way an updater does: written beside
// it, then renamed over it.
function installByRename(target) {
  copyFileSync(launcher, `${target}.new`);
  chmodSync(`${target}.new`, 0o755);
  renameSync(`${target}.new`, target);
}

function processState(pid) {
  try {
    return /^State:\s+(\S)/m.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1];
  } catch {
    return null;
  }
}

// The socket inode of the listening socket bound at `file`, from /proc/net/unix, or null.
function listeningSocket(file) {
  for (const line of readFileSync('/proc/net/unix', 'utf8').split('\n').slice(1)) {
    const [, , , flags, , , inode, bound] = line.trim().split(/\s+/);
    if (bound === file && flags === '00010000') return inode;
  }
  return null;
}

function holdsFlock(pid, file) {
  const locks = readFileSync('/proc/locks', 'utf8');
  return new RegExp(`FLOCK\\s+ADVISORY\\s+WRITE\\s+${pid}\\s+\\S+:${statSync(file).ino}\\s`).test(locks);
}

describe('restart in place', () => {
  let driver;
  let sandbox;
  let program;
  let pid;
  let instanceFolder;

  before(async () => {
    sandbox = isolatedEnv();
    program = path.join(sandbox.root, 'orvane-launcher');
    installByRename(program);
    instanceFolder = path.join(sandbox.env.XDG_RUNTIME_DIR, 'orvane-valtrek');
    driver = await Driver.start(sandbox.env);
    await driver.newSession(program, ['--automation']);
    await until('the page', () => driver.execute(`return document.readyState === 'complete' && !!window.__orvane;`));
    pid = await launcherOf(driver, program);
  });

  after(async () => {
    await driver?.stop();
    // The relaunched image is no longer the driver's session: end it by its id.
    if (pid && processState(pid) !== null) {
      process.kill(pid, 'SIGTERM');
      await until('the launcher to end', () => ['Z', null].includes(processState(pid)), 10000);
    }
    if (sandbox) removeSandbox(sandbox.root);
  });

  it('answers the page with the cause when the program cannot be run, and keeps running', async () => {
    renameSync(program, `${program}.away`);
    const answer = await invokeIn(driver, 'plugin:process|restart', {});
    renameSync(`${program}.away`, program);
    assert.equal(answer.ok, false);
    assert.ok(answer.error.startsWith(`redémarrage impossible : exécution de ${program} impossible : `), answer.error);
    assert.deepEqual(await invokeIn(driver, 'plugin:app|version', {}), { ok: true, value: '1.2.9' });
  });

  it('runs the program file that replaced it, which owns the single-instance lock again', async () => {
    const socket = path.join(instanceFolder, 'instance.sock');
    const socketBefore = listeningSocket(socket);
    assert.ok(socketBefore);
    installByRename(program);
    assert.equal(readlinkSync(`/proc/${pid}/exe`), `${program} (deleted)`);

    await driver.execute(`setTimeout(() => window.__orvane.invoke('plugin:process|restart', {}), 50); return true;`);
    // Only the holder of the lock binds the socket: a new listening socket means that the
    // old image is gone with its descriptors and the new one took the lock.
    await until('the new image to take the lock and listen', () => {
      const listening = listeningSocket(socket);
      return readlinkSync(`/proc/${pid}/exe`) === program && listening !== null && listening !== socketBefore;
    });
    assert.ok(holdsFlock(pid, path.join(instanceFolder, 'instance.lock')));

    const second = spawnSync(program, ['orvane://support/logs?ticket=12'], { env: sandbox.env, timeout: 15000, encoding: 'utf8' });
    assert.equal(second.signal, null, second.stderr);
    assert.equal(second.status, 0, second.stderr);
    assert.ok(existsSync(`/proc/${pid}`));
    assert.equal(readlinkSync(`/proc/${pid}/exe`), program);
  });
});
