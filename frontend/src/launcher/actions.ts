import * as core from '../commands';
import { downloadAndInstall, openUrl, restartProcess } from '../hostApi';
import { message } from '../i18n';
import { logout } from '../pageCommands';
import { computeDocumentHashes } from '../legal/documentHash';
import { acceptanceLanguage, documentsFor, legalVersion } from '../legal/documents';
import { errorText } from './errors';
import { installPercent, RunningMaximum, stageOf, type InstallProgress } from './progress';
import type { CrashPayload, Store } from './store';

export const launchHoldMs = 8000;

// The launcher window's actions on its store. The texts they keep are messages, drawn in the
// language current when they show.
export function createActions(store: Store) {
  const { get, set } = store;
  const progress = new RunningMaximum();
  const timers = new Set<ReturnType<typeof setTimeout>>();
  let signInRun = 0;
  let cancelledRun = 0;
  let analysis: Promise<void> | null = null;

  // Runs one command with the busy flag; a failure goes to the error notice and yields
  // undefined.
  async function withBusy<T>(run: () => Promise<T>): Promise<T | undefined> {
    set({ busy: true, errorText: '' });
    try {
      return await run();
    } catch (error) {
      set({ errorText: errorText(error) });
      return undefined;
    } finally {
      set({ busy: false });
    }
  }

  function later(ms: number, run: () => void): void {
    const timer = setTimeout(() => {
      timers.delete(timer);
      run();
    }, ms);
    timers.add(timer);
  }

  async function refreshInstalled(): Promise<void> {
    set({ installed: await core.installStatus() });
  }

  // Follows whether a game runs; when it ended, the refusal of a launch made meanwhile goes
  // from the notice (unless another error replaced it).
  function gameRunning(running: boolean): void {
    const { gameRunning: was, errorText: shown, launchRefusal } = get();
    if (was === running) return;
    if (running) {
      set({ gameRunning: true });
      return;
    }
    set({ gameRunning: false, launchRefusal: '', ...(launchRefusal !== '' && shown === launchRefusal ? { errorText: '' } : {}) });
  }

  // A failed question changes nothing.
  async function checkGame(): Promise<void> {
    try {
      gameRunning(await core.gameLaunched());
    } catch {
      // asked again at the next check
    }
  }

  return {
    withBusy,

    dispose: (): void => {
      for (const timer of timers) clearTimeout(timer);
      timers.clear();
    },

    // `ticks`: when each document's box was last ticked, in ms (0: never recorded).
    acceptLegal: async (ticks: readonly number[], lang: string): Promise<void> => {
      const language = acceptanceLanguage(lang);
      let hashes = get().documentHashes?.[language];
      hashes ??= (await computeDocumentHashes())[language] ?? {};
      const now = Math.floor(Date.now() / 1000);
      const documents = documentsFor(language).map((doc, index) => {
        const ticked = ticks[index] ?? 0;
        return { id: doc.id, sha256: hashes[doc.id] ?? '', accepted_at: ticked > 0 ? Math.floor(ticked / 1000) : now };
      });
      const record = await withBusy(() => core.legalAccept(legalVersion, language, documents));
      if (record !== undefined) set({ legalRecord: record });
    },

    chooseTelemetry: async (enabled: boolean): Promise<void> => {
      const settings = await withBusy(() => core.setTelemetry(enabled, false));
      if (settings !== undefined) set({ telemetry: settings.telemetry, asked: true });
    },

    startSignIn: async (): Promise<void> => {
      // Only the latest run may clear the shared sign-in state when it ends: a cancelled
      // run's late failure must not wipe the code of a run started after it.
      const run = ++signInRun;
      set({ errorText: '', loginError: '', signingIn: true, busy: true });
      try {
        const device = await core.loginBegin();
        if (run === signInRun) set({ device });
        openUrl(device.verification_uri).catch(() => undefined);
        const player = await core.loginFinish(device);
        // A run the player cancelled, or one a newer run replaced, never signs in: its
        // answer may have been on its way when the player left.
        if (run === signInRun && run !== cancelledRun) set({ player, signingIn: false });
        // The cancel reached the core after it had kept this sign-in: have it forgotten, so
        // that the next start does not sign the player in. Not once a newer run began, which
        // a sign-out would end.
        else if (run === signInRun) logout().catch(() => undefined);
      } catch (error) {
        const text = errorText(error);
        if (!text.includes('connexion annulée') && run === signInRun) set({ loginError: text });
      } finally {
        if (run === signInRun) set({ device: null, busy: false });
      }
    },

    cancelSignIn: (): void => {
      cancelledRun = signInRun;
      core.loginCancel().catch(() => undefined);
      set({ signingIn: false, loginError: '' });
    },

    onProgress: (payload: InstallProgress): void => {
      set({ shownPercent: progress.offer(installPercent(payload)), installStage: stageOf(payload.file) });
    },

    install: async (dir: string, version: string | null): Promise<void> => {
      set({ errorText: '', installing: true, shownPercent: 0, installStage: 'stage.prepare' });
      progress.reset();
      try {
        await core.installOrUpdate(dir, version);
        set({ shownPercent: progress.offer(100) });
        await refreshInstalled();
        set({ currentPage: 'home' });
      } catch (error) {
        set({ errorText: errorText(error) });
      } finally {
        set({ installing: false });
      }
    },

    repair: async (): Promise<void> => {
      set({ errorText: '', repairMsg: null, installing: true, shownPercent: 0, installStage: 'stage.verify' });
      progress.reset();
      try {
        const fixed = await core.repair();
        set({
          shownPercent: progress.offer(100),
          repairMsg: fixed.length === 0 ? message('set.repairOk') : message('set.repairFixed', { n: fixed.length }),
        });
        await refreshInstalled();
      } catch (error) {
        set({ errorText: errorText(error) });
      } finally {
        set({ installing: false });
      }
    },

    checkGame,

    // The button keeps its launching state at least 8 s: the core hides the window once
    // the game is up, and a second press meanwhile would only be refused. A refused launch
    // starts nothing: the button comes back at once, or says that a game runs.
    launch: async (): Promise<void> => {
      const started = Date.now();
      set({ launching: true });
      const warning = await withBusy(() => core.launchGame(get().ramMb));
      if (warning === undefined) {
        set({ launching: false, launchRefusal: get().errorText });
        await checkGame();
        return;
      }
      gameRunning(true);
      if (typeof warning === 'string' && warning !== '') set({ errorText: warning });
      const left = launchHoldMs - (Date.now() - started);
      if (left > 0) later(left, () => { set({ launching: false }); });
      else set({ launching: false });
    },

    // The optimisation preview; a failure keeps the previous plan, and a call while one runs
    // waits for that one rather than asking again.
    analyze: (): Promise<void> => {
      analysis ??= withBusy(() => core.previewOptimization()).then((plan) => {
        analysis = null;
        if (plan !== undefined) set({ plan });
      });
      return analysis;
    },

    toggleSocial: (): void => {
      const social = !get().social;
      // The panel goes at once; it comes once the choice is saved, since the core answers
      // the friends only while the saved choice says so.
      if (!social) set({ social });
      const shown = () => {
        if (social) set({ social });
      };
      core
        .desktopSettings()
        .then((settings) => core.setDesktopSettings({ ...settings, social }))
        .then(shown, shown);
    },

    startUpdate: async (): Promise<void> => {
      const offer = get().pendingUpdate;
      if (offer === null) return;
      set({ errorText: '', updateFailure: '', updating: true, updatePct: null });
      let expected = 0;
      let received = 0;
      try {
        await downloadAndInstall(offer, (event) => {
          if (event.event === 'Started') expected = event.data.contentLength ?? 0;
          if (event.event !== 'Progress') return;
          received += event.data.chunkLength;
          if (expected > 0) set({ updatePct: Math.min(100, Math.round((received * 100) / expected)) });
        });
        await restartProcess();
      } catch (error) {
        set({ updateFailure: errorText(error), updating: false });
      }
    },

    showCrash: (crash: CrashPayload): void => {
      set({ crash });
    },

    showSupport: (ticket: number | null): void => {
      set({ crash: { code: null, report: null, summary: [], support: { ticket } } });
    },
  };
}

export type Actions = ReturnType<typeof createActions>;
