// The launcher updating itself through the real window. A copy of the test build runs from a
// folder of its own; the fake hub offers version 9.0.0, whose program file is a stand-in
// (tests/fakes/stand_in_launcher.cpp) signed by Debian's minisign with a key made for the
// run. The player presses the update notice's button; the new program must run under the
// same process id, or, with a wrong signature or with the running build itself signed for its
// own version and offered as 9.0.0, nothing may change and the page says why.
//
//   node --test tests/e2e/update.e2e.mjs   with ORVANE_LAUNCHER and ORVANE_FAKE_WORLD set
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { chmodSync, copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync, readlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { invokeIn, isolatedEnv, launcherOf, openOnFakeWorld, removeSandbox } from './sandbox.mjs';
import { until } from './webdriver.mjs';

const launcher = process.env.ORVANE_LAUNCHER;
assert.ok(launcher, 'ORVANE_LAUNCHER names the launcher of the test build');
assert.ok(process.env.ORVANE_FAKE_WORLD, 'ORVANE_FAKE_WORLD names the fake_world of the test build');
const standIn = path.join(path.dirname(process.env.ORVANE_FAKE_WORLD), 'stand_in_launcher');
const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

// The French documents accepted, as "legal.json" holds it, so that the page opens past the
// legal gate on its main layout.
function acceptedLegalRecord() {
  const printed = spawnSync(path.join(repository, 'frontend/node_modules/.bin/vite-node'),
    ['--root', 'frontend', 'frontend/testing/printAcceptedRecord.ts'], { cwd: repository, encoding: 'utf8', timeout: 60_000 });
  assert.equal(printed.status, 0, printed.stderr);
  return printed.stdout;
}

// A sandbox whose launcher is a copy of the test build in `bin/`, past the legal gate and the
// statistics question (answered no). Beside it lies what a launcher killed during an earlier
// download left, which the start's update check removes.
function sandboxWithCopy(legalRecord) {
  const sandbox = isolatedEnv();
  const folder = path.join(sandbox.root, 'bin');
  mkdirSync(folder);
  const program = path.join(folder, 'orvane-launcher');
  copyFileSync(launcher, program);
  chmodSync(program, 0o755);
  writeFileSync(path.join(folder, '.orvane-launcher.update-k1LLed'), 'half a download');
  const data = path.join(sandbox.env.XDG_CONFIG_HOME, 'VozudaDezuzud');
  mkdirSync(data, { recursive: true });
  copyFileSync(legalRecord, path.join(data, 'legal.json'));
  writeFileSync(path.join(data, 'settings.json'),
    JSON.stringify({ telemetry: false, install_id: '0123456789abcdef0123456789abcdef', asked: true, scope: 2 }));
  return { sandbox, folder, program, mark: path.join(sandbox.root, 'stand-in.mark') };
}

async function pressUpdate(driver) {
  const button = await until('the update notice', () => driver.execute(`
    const notice = document.querySelector('.notice.update');
    return notice && notice.textContent.includes('9.0.0') ? notice.querySelector('button.primary') : null;`));
  await driver.click(button);
}

describe('launcher self-update', () => {
  let legalRecord;
  const started = [];

  before(() => {
    const sandbox = isolatedEnv();
    legalRecord = path.join(sandbox.root, 'legal.json');
    writeFileSync(legalRecord, acceptedLegalRecord());
    started.push({ sandbox });
  });

  after(async () => {
    for (const { driver, world, sandbox, pid } of started) {
      await driver?.stop();
      // A process that became the stand-in is no longer the driver's: end it by its id.
      if (pid && existsSync(`/proc/${pid}`)) process.kill(pid, 'SIGTERM');
      world?.stdin.end();
      removeSandbox(sandbox.root);
    }
  });

  async function open(flags, released = standIn) {
    const run = sandboxWithCopy(legalRecord);
    const opened = await openOnFakeWorld(run.sandbox, { ORVANE_STAND_IN_MARK: run.mark },
      { program: run.program, worldFlags: ['--launcher-release', released, ...flags] });
    const pid = await launcherOf(opened.driver, run.program);
    started.push({ ...opened, sandbox: run.sandbox, pid });
    return { ...run, ...opened, pid };
  }

  it('refuses a release whose signature does not hold: same program, same process, the page says why', async () => {
    const { driver, program, folder, pid } = await open(['--bad-release-signature']);
    // The host installs only the release it found, named by the id it gave the page.
    await until('the offer', () => driver.execute(`return document.querySelector('.notice.update') ? true : null;`));
    assert.deepEqual(await invokeIn(driver, 'plugin:updater|download_and_install', { id: 999, onEvent: 'updater://e2e' }),
      { ok: false, error: 'aucune mise à jour proposée sous cet identifiant' });
    await pressUpdate(driver);
    const shown = await until('the error notice', () => driver.execute(
      `return document.querySelector('.notice.error')?.textContent ?? null;`));
    assert.match(shown, /mise à jour refusée : signature invalide : le fichier téléchargé est altéré ou incomplet/);
    assert.ok(readFileSync(program).equals(readFileSync(launcher)), 'the program file is unchanged');
    assert.deepEqual(readdirSync(folder), ['orvane-launcher']);
    assert.equal(readlinkSync(`/proc/${pid}/exe`), program, 'the same process runs the same program file');
    assert.equal(await driver.execute(`return !document.querySelector('.notice.update button.primary').disabled;`), true);
  });

  // The program file is the test build itself (version 1.2.9), validly signed with the
  // comment of its own version: the signature holds, the version it names does not.
  it('refuses the running build signed for its own version and offered as a newer one', async () => {
    const { driver, program, folder, pid } = await open(['--release-signed-as', '1.2.9'], launcher);
    await pressUpdate(driver);
    const shown = await until('the error notice', () => driver.execute(
      `return document.querySelector('.notice.error')?.textContent ?? null;`));
    assert.match(shown, /mise à jour refusée : le fichier signé n'est pas celui de la version 9\.0\.0 annoncée \(commentaire de confiance attendu : « orvane-launcher 9\.0\.0 »\)/);
    assert.ok(readFileSync(program).equals(readFileSync(launcher)), 'the program file is unchanged');
    assert.deepEqual(readdirSync(folder), ['orvane-launcher']);
    assert.equal(readlinkSync(`/proc/${pid}/exe`), program, 'the same process runs the same program file');
  });

  it('replaces the program with the signed release and runs it under the same process id', async () => {
    const { driver, program, folder, pid, mark } = await open([]);
    await pressUpdate(driver);
    const ran = await until('the stand-in to run', () => (existsSync(mark) ? readFileSync(mark, 'utf8') : null), 30000);
    assert.equal(ran, `${pid} --automation`);
    assert.equal(readlinkSync(`/proc/${pid}/exe`), program);
    assert.ok(readFileSync(program).equals(readFileSync(standIn)));
    assert.deepEqual(readdirSync(folder), ['orvane-launcher']);
  });
});
