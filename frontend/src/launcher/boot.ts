import * as core from '../commands';
import { checkUpdate } from '../hostApi';
import { errorText } from './errors';
import type { Store } from './store';

export const restoreTimeoutMs = 10_000;

// The silent sign-in against a 10 s timer: only the first to finish counts, and a failed
// restore counts as nobody. A player that wins the race is taken.
function restoreRace(store: Store): Promise<void> {
  return new Promise<core.Player | null>((resolve) => {
    let settled = false;
    const timer = setTimeout(() => {
      settled = true;
      resolve(null);
    }, restoreTimeoutMs);
    void core
      .loginRestore()
      .catch(() => null)
      .then((player) => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        resolve(player);
      });
  }).then((player) => {
    if (player !== null) store.set({ player });
  });
}

function background(store: Store): void {
  checkUpdate().then(
    (offer) => {
      if (offer !== null) store.set({ pendingUpdate: offer });
    },
    () => undefined,
  );
  core.telemetrySettings().then(
    (settings) => {
      store.set({ telemetry: settings.telemetry, asked: settings.asked });
    },
    () => {
      store.set({ asked: true });
    },
  );
  core.telemetryStart().catch(() => undefined);
  core.listVersions().then(
    (versions) => {
      store.set({ latestVersion: versions[0]?.version ?? null });
    },
    () => undefined,
  );
}

// Run once when the launcher window mounts. A failure of an awaited step stops the boot
// there with its text in `errorText`; the boot screen goes in every case.
export async function boot(store: Store): Promise<void> {
  try {
    store.set({ legalRecord: await core.legalStatus() });
    store.set({ installDir: await core.defaultInstallDir() });
    store.set({ profile: await core.systemProfile() });
    const ram = await core.recommendedRam(4096);
    store.set({ ramMb: ram, recommendedRam: ram });
    const restore = restoreRace(store);
    background(store);
    store.set({ installed: await core.installStatus() });
    await restore;
  } catch (error) {
    store.set({ errorText: errorText(error) });
  } finally {
    store.set({ booting: false });
  }
}
