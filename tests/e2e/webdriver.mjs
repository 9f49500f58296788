// A small W3C WebDriver client for WebKitWebDriver: just the commands the real-window
// tests use.
import { spawn } from 'node:child_process';
import net from 'node:net';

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

export class Driver {
  static async start(env) {
    const port = await freePort();
    const child = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], { env, stdio: ['ignore', 'inherit', 'pipe'] });
    const driver = new Driver(child, `http://127.0.0.1:${port}`);
    // The launcher's standard error reaches us through the driver's: kept for the tests that
    // check what the launcher said, and passed on.
    child.stderr.on('data', (chunk) => {
      driver.stderrChunks.push(chunk);
      process.stderr.write(chunk);
    });
    await until('WebKitWebDriver', async () => (await driver.request('GET', '/status')).ready, 10000);
    return driver;
  }

  constructor(child, base) {
    this.child = child;
    this.base = base;
    this.session = null;
    this.stderrChunks = [];
  }

  // What the driver and the launcher it started have written to standard error so far.
  stderrText() {
    return Buffer.concat(this.stderrChunks).toString('utf8');
  }

  async request(method, path, body) {
    const response = await fetch(this.base + path, {
      method,
      headers: { 'content-type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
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

  // Ends the session (the driver then ends the launcher) and the driver itself.
  async stop() {
    if (this.session) await this.command('DELETE', '').catch(() => undefined);
    const exited = new Promise((resolve) => this.child.once('exit', resolve));
    this.child.kill('SIGTERM');
    await exited;
  }
}
