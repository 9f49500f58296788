import * as core from '../../commands';
import { message } from '../../i18n';
import * as page from '../../pageCommands';
import type { Actions } from '../actions';
import type { Store } from '../store';

// What the settings page asks of the launcher window: each action through `withBusy`, so a
// refusal of the core reaches the error notice as the core wrote it.
export function settingsActions(store: Store, actions: Actions) {
  const { get, set } = store;
  const { withBusy } = actions;

  return {
    // Installs `version` into the current folder from the home page, where its bar shows.
    install: (version: string): void => {
      const root = get().installed?.root;
      if (root === undefined) return;
      set({ currentPage: 'home' });
      void actions.install(root, version);
    },

    // A failed sign-out is silent and leaves the player shown.
    logout: async (): Promise<void> => {
      try {
        await page.logout();
        set({ player: null });
      } catch {
        // kept signed in
      }
    },

    telemetry: async (enabled: boolean, reset: boolean): Promise<void> => {
      const settings = await withBusy(() => core.setTelemetry(enabled, reset));
      if (settings !== undefined) set({ telemetry: settings.telemetry });
    },

    removeForeign: async (): Promise<void> => {
      set({ repairMsg: null });
      const moved = await withBusy(() => page.removeForeignMods());
      if (moved === undefined) return;
      const count = Array.isArray(moved) ? moved.length : 0;
      set({ repairMsg: count === 0 ? message('set.foreignNone') : message('set.foreignMoved', { n: count }) });
    },

    uninstall: async (purge: boolean): Promise<void> => {
      const report = await withBusy(() => page.uninstall(purge));
      if (report === undefined) return;
      const errors = Array.isArray(report.errors) ? report.errors : [];
      set({ report: { ...report, errors }, ...(errors.length === 0 ? { installed: null } : {}) });
    },

    closeReport: (): void => {
      set({ report: null, currentPage: 'home' });
    },

    refreshInstalled: async (): Promise<void> => {
      try {
        set({ installed: await core.installStatus() });
      } catch {
        // the record stays as it was shown
      }
    },
  };
}

export type SettingsActions = ReturnType<typeof settingsActions>;

// The rail's Settings button: with something installed and no versions yet, the list.
export async function loadVersions(store: Store, actions: Actions): Promise<void> {
  const { installed, versions } = store.get();
  if (installed === null || versions.length > 0) return;
  const list = await actions.withBusy(() => core.listVersions());
  if (list === undefined) return;
  const versionsList = Array.isArray(list) ? list : [];
  store.set({ versions: versionsList, chosen: versionsList[0]?.version ?? '' });
}
