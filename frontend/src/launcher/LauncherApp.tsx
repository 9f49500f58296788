import { useEffect, useLayoutEffect, useMemo, useRef } from 'preact/hooks';
import * as core from '../commands';
import { useHostEvent, useStoreState } from '../hooks';
import { useI18n } from '../i18n';
import { computeDocumentHashes } from '../legal/documentHash';
import { LegalDialog } from '../legal/LegalDialog';
import { createActions } from './actions';
import { BackgroundScene, backgroundPeriodMs, backgrounds } from './BackgroundScene';
import { boot } from './boot';
import { screenOf } from './derived';
import { Alert, BootScreen, ConsentScreen } from './GateScreens';
import { LoginScreen } from './LoginScreen';
import { MainLayout } from './MainLayout';
import type { InstallProgress } from './progress';
import { createStore, type CrashPayload } from './store';
import { useGameWatch } from './useGameWatch';

// The launcher window's root: owns its state, boots once, and shows the screen of the
// first gate that holds.
export function LauncherApp() {
  const i18n = useI18n();
  const store = useMemo(() => createStore(), []);
  const actions = useMemo(() => createActions(store), [store]);
  const state = useStoreState(store);

  useEffect(() => {
    core.desktopSettings().then(
      (settings) => {
        store.set({ social: settings.social });
      },
      () => undefined,
    );
    computeDocumentHashes().then(
      (documentHashes) => {
        store.set({ documentHashes });
      },
      () => {
        store.set({ documentHashes: {} });
      },
    );
    void boot(store);
    core.takeSupportRequest().then(
      (request) => {
        if (request !== null) actions.showSupport(request.ticket);
      },
      () => undefined,
    );
    const timer = setInterval(() => {
      store.set((s) => ({ backgroundIndex: (s.backgroundIndex + 1) % backgrounds.length }));
    }, backgroundPeriodMs);
    return () => {
      clearInterval(timer);
      actions.dispose();
    };
  }, [store, actions]);

  useGameWatch(state.gameRunning, actions.checkGame);
  useHostEvent('install-progress', (payload: InstallProgress) => { actions.onProgress(payload); });
  useHostEvent('game-crashed', (payload: CrashPayload) => { actions.showCrash(payload); });
  useHostEvent('support-logs-request', (payload: { ticket: number | null }) => {
    core.takeSupportRequest().catch(() => undefined);
    actions.showSupport(payload.ticket);
  });
  useHostEvent('pack-latest', (latestVersion: string) => {
    store.set({ latestVersion });
  });

  useEffect(() => {
    core.setUiLang(i18n.lang).catch(() => undefined);
  }, [i18n.lang]);

  // A mark per screen as it enters the document, for start-up measurements.
  const screen = screenOf(state);
  const shownScreen = useRef(screen);
  useLayoutEffect(() => {
    performance.mark(`screen:${screen}`);
    shownScreen.current = screen;
  }, [screen]);
  // The sign-in screen held the keyboard: once it closes, the home page takes it back rather
  // than leaving it to the document (where the next Tab reaches the title bar).
  const afterSignIn = shownScreen.current === 'login';

  switch (screen) {
    case 'boot':
      return <BootScreen />;
    case 'legal':
      return (
        <main class="win solo">
          <BackgroundScene index={0} />
          <Alert text={state.errorText} />
          {state.legalRecord !== undefined && state.documentHashes !== undefined && (
            <LegalDialog key={i18n.lang} mode="accept" busy={state.busy}
              onAccept={(ticks) => void actions.acceptLegal(ticks, i18n.lang)} />
          )}
        </main>
      );
    case 'login':
      return (
        <main class="win solo">
          <BackgroundScene index={state.backgroundIndex} blur />
          <LoginScreen device={state.device} error={state.loginError} onRetry={() => void actions.startSignIn()}
            onCancel={actions.cancelSignIn} />
        </main>
      );
    case 'consent':
      return <ConsentScreen busy={state.busy} errorText={state.errorText} onChoose={(enabled) => void actions.chooseTelemetry(enabled)} />;
    case 'main':
      return <MainLayout state={state} store={store} actions={actions} takeFocus={afterSignIn} />;
  }
}
