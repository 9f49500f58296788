import { Gamepad2, Settings, SlidersHorizontal, UserRound, Wrench, type LucideIcon } from 'lucide-preact';
import { useEffect, useMemo, useRef, useState } from 'preact/hooks';
import * as core from '../../commands';
import type { DesktopSettings } from '../../commands';
import { listen, pickFolder } from '../../hostApi';
import { message, useI18n, type Message } from '../../i18n';
import * as page from '../../pageCommands';
import type { MovePlan, OptionalMod, VanishChoice } from '../../pageCommands';
import { tabAfterKey } from '../../tabKeys';
import type { Actions } from '../actions';
import { ConfirmDialog } from '../ConfirmDialog';
import { ErrorBoundary } from '../ErrorBoundary';
import { errorText } from '../errors';
import type { LauncherState, Store } from '../store';
import { AccountTab } from './AccountTab';
import { AdvancedTab } from './AdvancedTab';
import { GameTab } from './GameTab';
import { GeneralTab } from './GeneralTab';
import { gibText, movePercent } from './rules';
import { settingsActions } from './settingsActions';
import './settings.css';

const tabs: readonly { id: string; label: string; intro: string; Icon: LucideIcon }[] = [
  { id: 'general', label: 'set.tabGeneral', intro: 'set.introGeneral', Icon: SlidersHorizontal },
  { id: 'game', label: 'set.tabGame', intro: 'set.introGame', Icon: Gamepad2 },
  { id: 'account', label: 'set.tabAccount', intro: 'set.introAccount', Icon: UserRound },
  { id: 'advanced', label: 'set.tabAdvanced', intro: 'set.introAdvanced', Icon: Wrench },
];

interface Props {
  state: LauncherState;
  store: Store;
  actions: Actions;
}

type Uninstall = 'keep' | 'all' | null;

export function SettingsPage({ state, store, actions }: Props) {
  const { bcp47, t } = useI18n();
  const own = useMemo(() => settingsActions(store, actions), [store, actions]);
  const [tab, setTab] = useState(0);
  const [vanish, setVanishChoice] = useState<VanishChoice>({ admin: false, enabled: false });
  const [mods, setMods] = useState<OptionalMod[]>([]);
  const [settings, setSettings] = useState<DesktopSettings | null>(null);
  const [monitors, setMonitors] = useState<page.Monitor[]>([]);
  const [moveAsk, setMoveAsk] = useState<{ picked: string; plan: MovePlan } | null>(null);
  const [movePct, setMovePct] = useState<number | null>(null);
  const [folderMsg, setFolderMsg] = useState<readonly Message[]>([]);
  const [uninstallAsk, setUninstallAsk] = useState<Uninstall>(null);
  const tabButtons = useRef<(HTMLButtonElement | null)[]>([]);
  const mounted = useRef(true);
  const installedVersion = state.installed?.version;
  const onError = (error: unknown) => { store.set({ errorText: errorText(error) }); };

  useEffect(() => () => { mounted.current = false; }, []);

  // Background reads: a failure leaves the default.
  useEffect(() => {
    page.vanishChoice().then((choice) => { if (mounted.current) setVanishChoice(choice); }, () => undefined);
    page.optionalMods().then((list) => { if (mounted.current) setMods(Array.isArray(list) ? list : []); }, () => undefined);
  }, [installedVersion]);
  useEffect(() => {
    core.desktopSettings().then((loaded) => { if (mounted.current) setSettings(loaded); }, () => undefined);
    page.monitors().then((list) => { if (mounted.current) setMonitors(Array.isArray(list) ? list : []); }, () => undefined);
  }, []);

  const saveSettings = (patch: Partial<DesktopSettings>) => {
    if (settings === null) return;
    const next = { ...settings, ...patch };
    setSettings(next);
    if (patch.social !== undefined) store.set({ social: patch.social });
    core.setDesktopSettings(next).catch(onError);
  };

  const switchMod = (mod: OptionalMod, enabled: boolean) => {
    page.setModEnabled(mod.path, enabled).then(
      () => { setMods((list) => list.map((entry) => (entry.path === mod.path ? { ...entry, enabled } : entry))); },
      onError,
    );
  };

  const switchVanish = (enabled: boolean) => {
    page.setVanish(enabled).then(setVanishChoice, onError);
  };

  // The opener's own text is the desktop's, in its language: the page says it in the player's.
  const openFolder = () => {
    setFolderMsg([]);
    page.openInstallDir().catch(() => {
      if (mounted.current) setFolderMsg([message('set.openDirFailed')]);
    });
  };

  const askMove = async () => {
    setFolderMsg([]);
    const root = state.installed?.root;
    let picked: string | null;
    try {
      picked = await pickFolder(root);
    } catch (error) {
      onError(error);
      return;
    }
    if (picked === null) return;
    try {
      const plan = await page.movePlan(picked);
      if (mounted.current) setMoveAsk({ picked, plan });
    } catch (error) {
      onError(error);
    }
  };

  const runMove = async (picked: string) => {
    store.set({ busy: true });
    setMovePct(0);
    let stop: (() => void) | undefined;
    try {
      stop = await listen<{ done: number; total: number }>('move-progress', (event) => {
        if (mounted.current) setMovePct(movePercent(event.payload));
      });
      const moved = await page.moveInstall(picked);
      const said = [message('set.moved', { path: moved.root })];
      if (moved.leftover !== null) said.push(message('set.movedLeftover', { path: moved.leftover }));
      if (mounted.current) setFolderMsg(said);
      await own.refreshInstalled();
    } catch (error) {
      onError(error);
    } finally {
      stop?.();
      if (mounted.current) setMovePct(null);
      store.set({ busy: false });
    }
  };

  const select = (index: number, focus: boolean) => {
    setTab(index);
    if (focus) tabButtons.current[index]?.focus();
  };

  const current = tabs[tab] ?? tabs[0];
  if (current === undefined) return null;
  const plan = moveAsk?.plan;

  return (
    <section class="page settings" aria-labelledby="t-set">
      <h1 id="t-set">
        <Settings size={22} aria-hidden="true" />
        {t('set.title')}
      </h1>
      <div class="set-layout">
        <div class="set-tabs" role="tablist" aria-label={t('set.sections')} aria-orientation="vertical">
          {tabs.map(({ id, label, Icon }, index) => (
            <button key={id} type="button" role="tab" id={`tab-${id}`} aria-controls={`panel-${id}`} aria-selected={index === tab}
              tabIndex={index === tab ? 0 : -1} class={index === tab ? 'on' : undefined}
              ref={(element) => { tabButtons.current[index] = element; }}
              onClick={() => { select(index, false); }}
              onKeyDown={(event) => {
                const next = tabAfterKey(event.key, index, tabs.length, true);
                if (next === null) return;
                event.preventDefault();
                select(next, true);
              }}>
              <Icon size={18} aria-hidden="true" />
              {t(label)}
            </button>
          ))}
        </div>
        <div class="glass set-panel" role="tabpanel" id={`panel-${current.id}`} aria-labelledby={`tab-${current.id}`}>
          <div class="set-head">
            <current.Icon size={22} aria-hidden="true" />
            <div>
              <h2>{t(current.label)}</h2>
              <p class="muted small">{t(current.intro)}</p>
            </div>
          </div>
          <ErrorBoundary resetKey={current.id}>
            {current.id === 'general' && (
              <GeneralTab settings={settings} monitors={monitors} telemetry={state.telemetry} busy={state.busy} onSave={saveSettings}
                onTelemetry={(enabled, reset) => void own.telemetry(enabled, reset)} />
            )}
            {current.id === 'game' && <GameTab state={state} store={store} mods={mods} onMod={switchMod} onInstall={own.install} />}
            {current.id === 'account' && (
              <AccountTab state={state} onLogin={() => void actions.startSignIn()} onLogout={() => void own.logout()}
                onReread={(index) => { store.set({ readTab: index }); }} />
            )}
            {current.id === 'advanced' && (
              <AdvancedTab state={state} vanish={vanish} movePct={movePct} folderMsg={folderMsg}
                onOpenDir={openFolder}
                onMove={() => void askMove()} onRepair={() => void actions.repair()} onRemoveForeign={() => void own.removeForeign()}
                onVanish={switchVanish} onUninstall={setUninstallAsk} onCloseReport={own.closeReport} />
            )}
          </ErrorBoundary>
        </div>
      </div>
      {moveAsk !== null && plan !== undefined && (
        <ConfirmDialog title={t('set.moveConfirmTitle')} confirm={t('set.moveBtn')}
          body={(
            <>
              <p>{t('set.moveTo', { path: plan.target })}</p>
              <p class="muted">
                {plan.same_disk ? t('set.moveSameDisk') : t('set.moveCopy', { n: gibText(plan.needed, bcp47), free: gibText(plan.free, bcp47) })}
              </p>
            </>
          )}
          onConfirm={() => void runMove(moveAsk.picked)} onClose={() => { setMoveAsk(null); }} />
      )}
      {uninstallAsk !== null && (
        <ConfirmDialog danger title={t(uninstallAsk === 'all' ? 'set.confirmAllTitle' : 'set.confirmKeepTitle')}
          body={<p>{t(uninstallAsk === 'all' ? 'set.confirmAllBody' : 'set.uninstallKeepHelp')}</p>}
          confirm={t(uninstallAsk === 'all' ? 'set.uninstallAll' : 'set.uninstallKeep')}
          ack={t(uninstallAsk === 'all' ? 'set.ackAll' : 'set.ackKeep')}
          onConfirm={() => void own.uninstall(uninstallAsk === 'all')} onClose={() => { setUninstallAsk(null); }} />
      )}
    </section>
  );
}
