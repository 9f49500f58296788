import { ChevronDown, Download, FolderOpen, Gamepad2, LoaderCircle, LogIn, RefreshCw, Wrench } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { pickFolder } from '../hostApi';
import { useI18n } from '../i18n';
import type { Actions } from './actions';
import { gibFigure, maxRam, playReady, updateAvailable } from './derived';
import { NewsCards } from './social/NewsCards';
import type { LauncherState, Store } from './store';

// The hero's tag: season and pack for a version "S.x.y…", the pack alone otherwise.
export function heroTag(version: string | null | undefined): { key: string; params?: Record<string, string> } {
  if (version === null || version === undefined || version === '') return { key: 'hero.tagSeason' };
  const season = /^(\d+)\.\d+\.\d+/.exec(version);
  return season === null ? { key: 'hero.tagPack', params: { v: version } } : { key: 'hero.tagSeasonPack', params: { s: season[1] ?? '', v: version } };
}

interface Props {
  state: LauncherState;
  store: Store;
  actions: Actions;
}

function OptionsPanel({ state, store }: Omit<Props, 'actions'>) {
  const { bcp47, t } = useI18n();
  const browse = () => {
    pickFolder(state.installDir === '' ? undefined : state.installDir).then(
      (folder) => {
        if (folder !== null) store.set({ installDir: folder });
      },
      () => undefined,
    );
  };
  return (
    <div class="glass pan narrow" id="install-options">
      <label for="dir">{t('opt.dir')}</label>
      <div class="row">
        <input id="dir" type="text" spellcheck={false} value={state.installDir}
          onInput={(event) => { store.set({ installDir: event.currentTarget.value }); }} />
        <button type="button" onClick={browse}>
          <FolderOpen size={16} aria-hidden="true" />
          {t('opt.browse')}
        </button>
      </div>
      <label for="ram">
        {t('opt.ram')} {gibFigure(state.ramMb, bcp47)} {t('opt.unitGb')}
      </label>
      <input id="ram" type="range" min={2048} max={maxRam(state)} step={512} value={state.ramMb}
        onInput={(event) => { store.set({ ramMb: Number(event.currentTarget.value) }); }} />
      {state.profile !== null && (
        <p class="muted small">{t('opt.pc', { ram: gibFigure(state.profile.total_ram_mb, bcp47) ?? '—', cores: state.profile.cpu_cores })}</p>
      )}
      {/* Its place is kept while it is hidden: the slider above must not move under the pointer. */}
      <p class={state.ramMb > state.recommendedRam ? 'warn small' : 'warn small unseen'}>{t('optim.ramOver')}</p>
    </div>
  );
}

function ActionBlock({ state, store, actions }: Props) {
  const { t } = useI18n();
  const [options, setOptions] = useState(false);
  const { installed } = state;

  if (state.installing) {
    return (
      <div class="installing" aria-live="polite">
        <div class="row between">
          <span>{`${t(state.installStage)}…`}</span>
          <b>{`${String(state.shownPercent)} %`}</b>
        </div>
        <div class="bar big" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={state.shownPercent}>
          <span style={{ width: `${String(state.shownPercent)}%` }} />
        </div>
        <p class="muted small">{t('hero.dontClose')}</p>
      </div>
    );
  }
  if (installed !== null && installed.complete) {
    if (updateAvailable(state)) {
      return (
        <div class="play-block">
          <button type="button" class="primary wide" onClick={() => void actions.install(installed.root, null)}>
            <RefreshCw size={18} aria-hidden="true" />
            {t('btn.update')}
          </button>
          <p class="muted small" title={t('hero.versions', { installed: installed.version ?? '—', latest: state.latestVersion ?? '—' })}>
            {t('hero.updateAvailable')}
          </p>
        </div>
      );
    }
    if (state.player !== null) {
      return (
        <div class="play-block">
          <button type="button" class="primary wide play" disabled={state.busy || state.launching || state.gameRunning}
            aria-busy={state.launching} onClick={() => void actions.launch()}>
            {state.launching ? <LoaderCircle class="spin" size={18} aria-hidden="true" /> : <Gamepad2 size={18} aria-hidden="true" />}
            {t(state.launching ? 'btn.launching' : state.gameRunning ? 'btn.playing' : 'btn.play')}
          </button>
        </div>
      );
    }
    return (
      <div class="play-block">
        <button type="button" class="primary" disabled={state.busy} onClick={() => void actions.startSignIn()}>
          <LogIn size={18} aria-hidden="true" />
          {t('btn.login')}
        </button>
      </div>
    );
  }
  if (installed !== null) {
    return (
      <div class="play-block">
        <button type="button" class="primary" onClick={() => void actions.install(installed.root, null)}>
          <Wrench size={18} aria-hidden="true" />
          {t('btn.finish')}
        </button>
        <p class="muted small">{t('hero.missing')}</p>
      </div>
    );
  }
  return (
    <div class="install-block">
      <div class="row">
        <button type="button" class="primary" disabled={state.installDir.trim() === ''}
          onClick={() => void actions.install(state.installDir, null)}>
          <Download size={18} aria-hidden="true" />
          {t('btn.install')}
        </button>
        <button type="button" aria-expanded={options} aria-controls="install-options" onClick={() => { setOptions(!options); }}>
          {t('btn.options')}
          <ChevronDown size={16} aria-hidden="true" />
        </button>
      </div>
      {options && <OptionsPanel state={state} store={store} />}
    </div>
  );
}

// With `takeFocus`, the main button takes the keyboard once it can (a sign-in being cancelled
// keeps it disabled a moment), unless the player has put the focus somewhere meanwhile.
export function HomePage({ takeFocus = false, ...props }: Props & { takeFocus?: boolean }) {
  const { t } = useI18n();
  const tag = heroTag(props.state.installed?.version);
  const hero = useRef<HTMLDivElement>(null);
  const focusPending = useRef(takeFocus);
  useEffect(() => {
    if (!focusPending.current) return;
    if (document.activeElement !== null && document.activeElement !== document.body) {
      focusPending.current = false;
      return;
    }
    const button = hero.current?.querySelector<HTMLButtonElement>('button.primary');
    if (button === null || button === undefined || button.disabled) return;
    button.focus();
    focusPending.current = false;
  });
  return (
    <section class="stage">
      <div class="hero" ref={hero}>
        <span class="tag">{t(tag.key, tag.params)}</span>
        <h1>
          Orvane
          <br />
          Valtrek
        </h1>
        <p class="lead">{t('hero.lead')}</p>
        <ActionBlock {...props} />
      </div>
      {playReady(props.state) && props.state.player !== null && <NewsCards player={props.state.player.name} />}
    </section>
  );
}
