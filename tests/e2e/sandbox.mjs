// What every real-window test file needs: a private home and XDG folders per launcher, and
// a command call made from the page of the current window.
import { chmodSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

// Best effort: tests/e2e/run removes its whole scratch folder at the end anyway.
export function removeSandbox(root) {
  try {
    rmSync(root, { recursive: true, force: true, maxRetries: 3, retryDelay: 100 });
  } catch {
    // A web process still writing its cache; left to the scratch folder's removal.
  }
}

export function isolatedEnv() {
  const root = mkdtempSync(path.join(tmpdir(), 'orvane-e2e-'));
  const env = { ...process.env, HOME: path.join(root, 'home'), NO_AT_BRIDGE: '1' };
  for (const [name, folder] of [
    ['XDG_RUNTIME_DIR', 'run'],
    ['XDG_CONFIG_HOME', 'config'],
    ['XDG_DATA_HOME', 'data'],
    ['XDG_CACHE_HOME', 'cache'],
  ]) {
    env[name] = path.join(root, folder);
    mkdirSync(env[name], { recursive: true });
  }
  chmodSync(env.XDG_RUNTIME_DIR, 0o700);
  mkdirSync(env.HOME, { recursive: true });
  return { root, env };
}

// Resolves `{ok, value}` or `{ok: false, error}` from a call made in the current window.
export function invokeIn(driver, name, args) {
  return driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__orvane.invoke(arguments[0], arguments[1]).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: String(error) }));`,
    [name, args],
  );
}
