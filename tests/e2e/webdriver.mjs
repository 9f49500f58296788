// A small W3C WebDriver client for WebKitWebDriver: just the commands the real-window
// tests use.
import { spawn } from 'node:child_process';
import net from 'node:net';
import { listensOn } from './processes.mjs';

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// WebDriver's codes of the keys the tests press.
export const key = { tab: '\uE004', enter: '\uE007', shift: '\uE008', escape: '\uE00C', space: '\uE00D', end: '\uE010' };

export async function until(what, probe, timeoutMs = 20000, everyMs = 100) {
  const end = Date.now() + timeoutMs;
  let last;
  while (Date.now() < end) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    await new Promise((resolve) => setTimeout(resolve, everyMs));
  }
  throw new Error(`timed out waiting for ${what} (last: ${last instanceof Error ? last.message : JSON.stringify(last)})`);
}

// How long one WebDriver command may take before the test gives up on the driver: above the
// driver's own script limit (30 s), so that a slow script ends with the driver's error.
const commandTimeoutMs = 90_000;

export class Driver {
  // Starts WebKitWebDriver on a free loopback port. A port is free only when asked; another
  // program may take it before the driver binds it: the driver then ends, or another server
  // answers there. Only a driver that itself listens on its port is kept; otherwise another
  // port is tried.
  static async start(env) {
    let lastError;
    for (let attempt = 0; attempt < 5; attempt++) {
      const port = await freePort();
      const child = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: ['ignore', 'inherit', 'pipe'] });
      let failed = null;
      const exited = new Promise((resolve) => {
        child.once('exit', (code, signal) => resolve({ code, signal }));
        child.once('error', (error) => resolve({ error: (failed = error) }));
      });
      const driver = new Driver(child, `http://127.0.0.1:${port}`, exited);
      // The launcher's standard error reaches us through the driver's: kept for the tests that
      // check what the launcher said, and passed on.
      child.stderr.on('data', (chunk) => {
        driver.stderrChunks.push(chunk);
        process.stderr.write(chunk);
      });
      try {
        const ended = () => failed !== null || child.exitCode !== null || child.signalCode !== null;
        await until(`WebKitWebDriver on port ${port}`, async () =>
          ended() || (listensOn(child.pid, port) && (await driver.request('GET', '/status')).ready), 10000);
        if (failed) throw new Error(`WebKitWebDriver cannot be started: ${failed.message}`);
        if (!ended()) return driver;
        lastError = new Error(`WebKitWebDriver ended with ${child.exitCode ?? child.signalCode} on port ${port}`);
      } catch (error) {
        await driver.stop();
        if (failed) throw error;
        lastError = error;
      }
    }
    throw new Error(`WebKitWebDriver did not start: ${lastError.message}`);
  }

  constructor(child, base, exited) {
    this.child = child;
    this.exited = exited;
    this.base = base;
    this.session = null;
    this.stderrChunks = [];
  }

  // What the driver and the launcher it started have written to standard error so far.
  stderrText() {
    return Buffer.concat(this.stderrChunks).toString('utf8');
  }

  async request(method, path, body) {
    let answer;
    let response;
    try {
      response = await fetch(this.base + path, {
        method,
        headers: { 'content-type': 'application/json' },
        body: body === undefined ? undefined : JSON.stringify(body),
        signal: AbortSignal.timeout(commandTimeoutMs),
      });
      answer = await response.json();
    } catch (error) {
      if (error.name === 'TimeoutError') throw new Error(`${method} ${path}: WebDriver gave no answer within ${commandTimeoutMs} ms`);
      throw error;
    }
    if (!response.ok) throw new Error(`${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
    return answer.value;
  }

  async newSession(binary, args) {
    const value = await this.request('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary, args } } },
    });
    this.session = value.sessionId;
    return value;
  }

  command(method, path, body) {
    return this.request(method, `/session/${this.session}${path}`, body);
  }

  execute(script, args = []) {
    return this.command('POST', '/execute/sync', { script, args });
  }

  // `script` gets the callback as its last argument.
  executeAsync(script, args = []) {
    return this.command('POST', '/execute/async', { script, args });
  }

  // A real click on `element` (as the player's pointer would make it).
  click(element) {
    return this.command('POST', `/element/${Object.values(element)[0]}/click`, {});
  }

  // Presses and releases each key in turn on the focused element, as the keyboard does
  // (`key.tab`, ... or a character).
  press(...keys) {
    const actions = keys.flatMap((key) => [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }]);
    return this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  // Holds the keys down together, then lets them go (`key.shift`, `key.tab` for Shift+Tab).
  chord(...keys) {
    const actions = [...keys.map((value) => ({ type: 'keyDown', value })), ...[...keys].reverse().map((value) => ({ type: 'keyUp', value }))];
    return this.command('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
  }

  // The page as the window shows it, as PNG bytes.
  async screenshot() {
    return Buffer.from(await this.command('GET', '/screenshot'), 'base64');
  }

  // Ends the session (the driver then ends the launcher) and the driver itself; a driver
  // that has not ended 10 s after SIGTERM is killed.
  async stop() {
    if (this.session) await this.command('DELETE', '').catch(() => undefined);
    this.session = null;
    if (this.child.exitCode !== null || this.child.signalCode !== null || this.child.pid === undefined) return;
    this.child.kill('SIGTERM');
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(() => resolve('late'), 10_000); });
    if ((await Promise.race([this.exited, late])) === 'late') {
      this.child.kill('SIGKILL');
      await this.exited;
    }
    clearTimeout(timer);
  }
}
