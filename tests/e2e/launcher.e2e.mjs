// The real launcher under Xvfb, driven by WebKitWebDriver: the window opens with its page
// and title bar, commands answer through the dispatcher, the tool-window gate refuses, and
// a second start hands its deep link over and ends. Run by tests/e2e/run (xvfb-run).
//
//   node --test tests/e2e/launcher.e2e.mjs   with ORVANE_LAUNCHER=<test build binary>
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { after, before, describe, it } from 'node:test';
import { launcherWindows, xdotool, xprop } from './outside_tools.mjs';
import { processTree } from './processes.mjs';
import { invokeIn, isolatedEnv, launcherOf, removeSandbox, stopLauncher } from './sandbox.mjs';
import { Driver, until } from './webdriver.mjs';

const launcher = process.env.ORVANE_LAUNCHER;
assert.ok(launcher, 'ORVANE_LAUNCHER names the launcher of the test build');

// Whether every web process of the launcher that `driver` started runs under bubblewrap (the
// launcher's own child is then bwrap, whose arguments end with the web process program).
async function webProcessesOf(driver) {
  const launcherPid = await launcherOf(driver);
  const web = processTree(launcherPid).filter((p) => p.ppid === launcherPid && p.args.some((a) => a.endsWith('/WebKitWebProcess')));
  assert.ok(web.length > 0, 'the launcher has a web process');
  return { sandboxed: web.every((p) => p.exe?.endsWith('/bwrap')) };
}

const pagesUnsandboxed = /^bac à sable des pages impossible \(.+\) : les pages tournent sans lui$/m;

// The icon sizes ("16x16", ...) of each visible window of the launcher, as the window manager
// reads them from _NET_WM_ICON.
function windowIconSizes() {
  return launcherWindows().map((id) => [...xprop(id, '_NET_WM_ICON').matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`));
}

// Presses the primary button at `from`, moves the pointer by `by` and releases it once the
// window has the `expected` size. The move is repeated (with a one-pixel detour) until the
// window manager's resize, which starts once it holds the pointer, has followed it.
async function dragBy(driver, from, by, expected) {
  const to = { x: from.x + by.x, y: from.y + by.y };
  let last;
  xdotool('mousemove', from.x, from.y, 'mousedown', 1);
  try {
    return await until(`a ${expected.width}×${expected.height} window`, async () => {
      xdotool('mousemove', to.x + 1, to.y, 'mousemove', to.x, to.y);
      last = await driver.command('GET', '/window/rect');
      return last.width === expected.width && last.height === expected.height ? last : null;
    }, 5000);
  } catch (error) {
    throw new Error(`${error.message}; the window is ${JSON.stringify(last)}`);
  } finally {
    xdotool('mouseup', 1);
  }
}

describe('launcher window', () => {
  let driver;
  let sandbox;

  before(async () => {
    sandbox = isolatedEnv();
    driver = await Driver.start(sandbox.env);
    await driver.newSession(launcher, ['--automation']);
    await until('the page and its title bar', () =>
      driver.execute(`return document.readyState === 'complete' && !!window.__orvane && !!document.querySelector('header.titlebar .titlebar-brand');`),
    );
  });

  after(() => stopLauncher(driver, sandbox));

  it('shows the title bar with the product name and its two buttons', async () => {
    const bar = await driver.execute(`
      const bar = document.querySelector('header.titlebar');
      return { brand: bar.querySelector('.titlebar-brand').textContent,
               buttons: [...bar.querySelectorAll('.titlebar-buttons button')].map((b) => b.getAttribute('aria-label')),
               title: document.title, origin: location.origin };`);
    assert.equal(bar.brand, 'Orvane Valtrek');
    assert.equal(bar.buttons.length, 2);
    assert.equal(bar.title, 'Orvane Valtrek');
    assert.equal(bar.origin, 'orvane-app://localhost');
  });

  it('serves the page with a policy that refuses inline script and keeps it on its origin', async () => {
    const inlineRan = await driver.execute(`
      const script = document.createElement('script');
      script.textContent = 'window.__inline = true;';
      document.head.appendChild(script);
      return window.__inline === true;`);
    assert.equal(inlineRan, false);

    // A refused navigation leaves no trace to wait for: watch the document for a while.
    await driver.execute(`window.__stays = true; location.href = 'file:///etc/hostname'; return true;`);
    const watchUntil = Date.now() + 500;
    while (Date.now() < watchUntil) {
      assert.equal(await driver.execute('return location.origin + (window.__stays === true);'), 'orvane-app://localhosttrue');
    }
  });

  it('runs the page inside the bubblewrap sandbox, or says that it does not', async () => {
    const { sandboxed } = await webProcessesOf(driver);
    if (sandboxed) assert.doesNotMatch(driver.stderrText(), pagesUnsandboxed);
    else await until('the launcher to say that the pages run without the sandbox', () => pagesUnsandboxed.test(driver.stderrText()));
  });

  it('opens web links in the browser only for a click in the page itself', async () => {
    const addLink = (id, href) => driver.execute(`
      const link = document.createElement('a');
      link.id = arguments[0];
      link.href = arguments[1];
      link.textContent = arguments[0];
      link.style = 'position:fixed;left:20px;top:20px;z-index:99999;font-size:40px;background:white';
      document.body.appendChild(link);
      return link;`, [id, href]);
    for (const n of [1, 2, 3]) await driver.execute(`location = 'https://example.org/script-${n}'; return true;`);

    // A click in a frame of the page (a document of its own origin).
    const frame = await driver.execute(`
      const frame = document.createElement('iframe');
      frame.src = '/frame-probe';
      frame.style = 'position:fixed;left:0;top:0;width:600px;height:400px;z-index:99999';
      document.body.appendChild(frame);
      return frame;`);
    await driver.command('POST', '/frame', { id: frame });
    try {
      await until('the frame document', () => driver.execute(`return document.readyState === 'complete';`));
      const framed = await addLink('framed', 'https://example.org/framed');
      await driver.execute(`arguments[0].addEventListener('click', () => { parent.__framedClicks = 1; }); return true;`, [framed]);
      await driver.click(framed);
    } finally {
      await driver.command('POST', '/frame', { id: null });
    }
    await driver.execute('arguments[0].remove(); return true;', [frame]);

    const link = await addLink('clicked', 'https://example.org/clicked');
    await driver.click(link);
    await until('the clicked link in the browser', () => sandbox.browserLog().includes('https://example.org/clicked'));
    assert.deepEqual(sandbox.browserLog(), ['https://example.org/clicked']);
    assert.equal(await driver.execute('return window.__framedClicks;'), 1);
    assert.equal(await driver.execute('return location.origin;'), 'orvane-app://localhost');
    await driver.execute('arguments[0].remove(); return true;', [link]);
  });

  it('refuses a page message over 16 MiB with a short text', async () => {
    const huge = await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__orvane.invoke('x'.repeat(16 * 1024 * 1024 + 1), {}).then(
        () => done('resolved'), (error) => done(String(error).slice(0, 100)));`);
    assert.equal(huge, 'message refusé : plus de 16 Mio');
    const large = await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__orvane.invoke('recommended_ram', { minMb: 4096, pad: 'x'.repeat(15 * 1024 * 1024) }).then(
        (value) => done(typeof value), (error) => done(String(error).slice(0, 200)));`);
    assert.equal(large, 'number');
    const unreadable = await invokeIn(driver, 'recommended_ram', 5);
    assert.deepEqual(unreadable, { ok: false, error: 'message illisible' });
  });

  it('shows the application icon on its window', () => {
    const windows = windowIconSizes();
    assert.equal(windows.length, 1);
    for (const size of ['16x16', '32x32', '48x48', '128x128']) assert.ok(windows[0].includes(size), windows[0].join());
  });

  it('keeps the launcher window within its size limits', async () => {
    const opened = await driver.command('GET', '/window/rect');
    assert.deepEqual([opened.width, opened.height], [1200, 720]);
    const small = await driver.command('POST', '/window/rect', { width: 500, height: 400 });
    assert.deepEqual([small.width, small.height], [980, 620]);
    const large = await driver.command('POST', '/window/rect', { width: 2400, height: 1400 });
    assert.deepEqual([large.width, large.height], [1600, 1000]);
    await driver.command('POST', '/window/rect', { width: 1200, height: 720 });
  });

  it('resizes from its edges under the pointer, within its size limits', async () => {
    let rect = await driver.command('POST', '/window/rect', { x: 100, y: 100, width: 1200, height: 720 });
    const rightEdge = (r) => ({ x: r.x + r.width - 2, y: r.y + Math.round(r.height / 2) });
    rect = await dragBy(driver, rightEdge(rect), { x: 200, y: 0 }, { width: 1400, height: 720 });
    rect = await dragBy(driver, rightEdge(rect), { x: 1000, y: 0 }, { width: 1600, height: 720 });
    const bottomRight = { x: rect.x + rect.width - 2, y: rect.y + rect.height - 2 };
    rect = await dragBy(driver, bottomRight, { x: -1000, y: -400 }, { width: 980, height: 620 });
    await driver.command('POST', '/window/rect', { width: 1200, height: 720 });
  });

  it('answers a command of the core with its result', async () => {
    const answer = await invokeIn(driver, 'recommended_ram', { minMb: 4096 });
    assert.equal(answer.ok, true, answer.error);
    assert.equal(typeof answer.value, 'number');
    assert.ok(answer.value >= 2048);
  });

  it('rejects argument errors and unknown names with their texts', async () => {
    const missing = await invokeIn(driver, 'recommended_ram', {});
    assert.equal(missing.ok, false);
    assert.match(missing.error, /invalid args `minMb` for command `recommended_ram`/);
    const unknown = await invokeIn(driver, 'no_such_command', {});
    assert.equal(unknown.ok, false);
    assert.match(unknown.error, /no_such_command/);
  });

  it('refuses host commands outside the grants and links outside the scope', async () => {
    const hide = await invokeIn(driver, 'plugin:window|hide', {});
    assert.equal(hide.ok, false);
    const file = await invokeIn(driver, 'plugin:opener|open_url', { url: 'file:///etc/passwd' });
    assert.equal(file.ok, false);
    assert.match(file.error, /hors du périmètre/);
    const version = await invokeIn(driver, 'plugin:app|version', {});
    assert.deepEqual(version, { ok: true, value: '1.2.9' });
  });

  it('delivers an event to each handler while the window listens, and stops after the last unlisten', async () => {
    await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      const host = window.__orvane;
      window.__got = [];
      (async () => {
        const stopA = await host.listen('probe', (event) => window.__got.push(['a', event.payload]));
        const stopB = await host.listen('probe', (event) => window.__got.push(['b', event.payload]));
        await host.invoke('plugin:event|emit', { event: 'probe', payload: { n: 1 } });
        await stopA();
        await host.invoke('plugin:event|emit', { event: 'probe', payload: { n: 2 } });
        await stopB();
        await host.invoke('plugin:event|emit', { event: 'probe', payload: { n: 3 } });
      })().then(() => done(true));`);
    const got = await until('the deliveries', async () => {
      const seen = await driver.execute('return window.__got;');
      return seen.length >= 3 ? seen : null;
    });
    // One more round trip: nothing was left in flight for the unlistened event.
    await invokeIn(driver, 'plugin:app|name', {});
    assert.deepEqual(await driver.execute('return window.__got;'), [['a', { n: 1 }], ['b', { n: 1 }], ['b', { n: 2 }]]);
    assert.deepEqual(got, [['a', { n: 1 }], ['b', { n: 1 }], ['b', { n: 2 }]]);
  });

  it('hands a second start over to the running window, which comes forward', async () => {
    await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      window.__links = [];
      window.__orvane.listen('deep-link://new-url', (event) => window.__links.push(event.payload)).then(() => done(true));`);
    const handlesBefore = await driver.command('GET', '/window/handles');
    assert.deepEqual(await invokeIn(driver, 'plugin:window|minimize', {}), { ok: true, value: null });
    await until('the launcher to be minimized', async () => (await invokeIn(driver, 'plugin:window|is_minimized', {})).value);

    const second = spawnSync(launcher, ['orvane://support/logs?ticket=12'], { env: sandbox.env, timeout: 15000, encoding: 'utf8' });
    assert.equal(second.signal, null, second.stderr);
    assert.equal(second.status, 0, second.stderr);

    const links = await until('the deep link in the page', async () => {
      const got = await driver.execute('return window.__links;');
      return got.length > 0 ? got : null;
    });
    assert.deepEqual(links, [['orvane://support/logs?ticket=12']]);
    await until('the launcher to come forward', async () =>
      !(await invokeIn(driver, 'plugin:window|is_minimized', {})).value && (await invokeIn(driver, 'plugin:window|is_focused', {})).value);

    // With two arguments there is no link, but the window still comes forward.
    const twoArgs = spawnSync(launcher, ['orvane://support/logs?ticket=12', 'extra'], { env: sandbox.env, timeout: 15000 });
    assert.equal(twoArgs.status, 0);
    assert.deepEqual(await driver.command('GET', '/window/handles'), handlesBefore);
    assert.equal(await driver.execute('return window.__links.length;'), 1);
  });

  it('lets a tool window call only its own commands', async () => {
    const main = await driver.command('GET', '/window');
    const tool = await driver.command('POST', '/window/new', { type: 'window' });
    await driver.command('POST', '/window', { handle: tool.handle });
    await until('the chat view', () =>
      driver.execute(`return document.readyState === 'complete' && !!window.__orvane && !!document.querySelector('.live-head');`),
    );
    assert.equal(await driver.execute(`return document.querySelector('header.titlebar') === null;`), true);
    const icons = await until('both windows on screen', () => (windowIconSizes().length === 2 ? windowIconSizes() : null));
    assert.deepEqual(icons[0], icons[1]);
    assert.ok(icons[0].includes('16x16'));

    const gated = await invokeIn(driver, 'install_status', {});
    assert.deepEqual(gated, { ok: false, error: 'commande réservée à la fenêtre du launcher' });
    const allowed = await invokeIn(driver, 'game_launched', {});
    assert.equal(allowed.ok || allowed.error !== 'commande réservée à la fenêtre du launcher', true);
    const dialog = await invokeIn(driver, 'plugin:dialog|open', { directory: true });
    assert.equal(dialog.ok, false);
    const listen = await invokeIn(driver, 'plugin:event|listen', { event: 'bridge-chat' });
    assert.equal(listen.ok, true, listen.error);

    // A page's events stay in its window: the launcher does not see a forged deep link.
    const forged = await invokeIn(driver, 'plugin:event|emit', { event: 'deep-link://new-url', payload: ['orvane://forged'] });
    assert.equal(forged.ok, true, forged.error);

    // Closing acts on the calling window only.
    await driver.execute(`setTimeout(() => window.__orvane.invoke('plugin:window|close', {}), 50); return true;`);
    await until('the tool window to close', async () => (await driver.command('GET', '/window/handles')).length === 1);
    await driver.command('POST', '/window', { handle: main });
    assert.equal(await driver.execute('return window.__links.length;'), 1);
    assert.equal(await driver.execute('return !!document.querySelector(".titlebar");'), true);
  });
});

describe('start-up failures', () => {
  it('ends with a clear error and no signal when there is no display', () => {
    const { root, env } = isolatedEnv();
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const run = spawnSync(launcher, [], { env, timeout: 15000, encoding: 'utf8' });
    removeSandbox(root);
    assert.equal(run.signal, null);
    assert.notEqual(run.status, 0);
    assert.match(run.stderr, /aucun affichage disponible/);
  });

  it('exits with 101 and a line on standard error when the context cannot be built', () => {
    const { root, env } = isolatedEnv();
    const run = spawnSync(launcher, [], { env: { ...env, ORVANE_FAIL_CONTEXT: '1' }, timeout: 15000, encoding: 'utf8' });
    removeSandbox(root);
    assert.equal(run.status, 101);
    assert.match(run.stderr, /le contexte généré de l'application a échoué pendant sa création/);
  });
});

describe('web processes that WebKit starts outside the sandbox', () => {
  let driver;
  let sandbox;

  before(async () => {
    sandbox = isolatedEnv();
    // WebKit's own switch: it then starts the web processes directly, whatever the launcher
    // asked, as it does by itself in some containers.
    driver = await Driver.start({ ...sandbox.env, WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS: '1' });
    await driver.newSession(launcher, ['--automation']);
    await until('the page', () => driver.execute(`return document.readyState === 'complete' && !!window.__orvane;`));
  });

  after(() => stopLauncher(driver, sandbox));

  it('are reported on standard error', async () => {
    assert.equal((await webProcessesOf(driver)).sandboxed, false);
    await until('the launcher to say that the pages run without the sandbox', () => pagesUnsandboxed.test(driver.stderrText()));
  });
});
