// The launcher window is dark from its very first frame: the window and its web view carry
// the page's background until the page paints, so a player never sees a light, empty window
// at start. Read from the screen's pixels (Xvfb's framebuffer), with no automation session
// in the launcher.
//
//   node --test tests/e2e/first_frame.e2e.mjs   with ORVANE_LAUNCHER set, on a display started
//   with `Xvfb -fbdir <folder> -wr` and ORVANE_FRAMEBUFFER naming <folder>/Xvfb_screen0
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { Framebuffer, changeOf, keep } from './framebuffer.mjs';
import { exitOf } from './processes.mjs';
import { isolatedEnv, removeSandbox } from './sandbox.mjs';

const launcher = process.env.ORVANE_LAUNCHER;
assert.ok(launcher, 'ORVANE_LAUNCHER names the launcher of the test build');
assert.ok(process.env.ORVANE_FRAMEBUFFER, 'ORVANE_FRAMEBUFFER names the display framebuffer file');

// The launcher window is 1200 × 720; far fewer changed pixels are the cursor or a stray, a
// band of the window already counts.
const windowPixels = 200_000;

describe('first frame', () => {
  let sandbox;
  let framebuffer;
  let running;

  before(() => {
    sandbox = isolatedEnv();
    framebuffer = new Framebuffer(process.env.ORVANE_FRAMEBUFFER);
  });

  after(() => {
    if (running && running.exitCode === null && running.signalCode === null) running.kill('SIGKILL');
    framebuffer?.close();
    if (sandbox) removeSandbox(sandbox.root);
  });

  it('is dark', async () => {
    const empty = keep(framebuffer.grab());
    running = spawn(launcher, [], { env: sandbox.env, stdio: 'ignore' });
    // Every frame from the window's first pixels until it shows whole (a loaded machine may
    // put a window on the screen a band at a time).
    const frames = [];
    let whole = false;
    const deadline = Date.now() + 20_000;
    while (!whole && Date.now() < deadline) {
      const change = changeOf(framebuffer.grab(), empty);
      if (change.pixels >= windowPixels) {
        frames.push(change);
        whole = change.box.x1 - change.box.x0 >= 1000 && change.box.y1 - change.box.y0 >= 600;
      }
      if (!whole) await new Promise((resolve) => setTimeout(resolve, 1));
    }
    running.kill('SIGTERM');
    assert.deepEqual(await exitOf(running, 'the launcher'), { code: 0, signal: null });
    assert.ok(frames.length > 0, 'the window never appeared on the screen');
    assert.ok(whole, `the window never showed whole: last ${JSON.stringify(frames.at(-1).box)}`);
    for (const frame of frames) {
      assert.ok(frame.dark / frame.changed >= 0.95,
        `only ${Math.round((frame.dark / frame.changed) * 100)} % of a frame showing ${JSON.stringify(frame.box)} is dark`);
    }
  });
});
