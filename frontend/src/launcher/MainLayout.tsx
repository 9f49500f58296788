import { Gauge, House, Settings, ShoppingBag, UsersRound } from 'lucide-preact';
import type { ComponentChildren } from 'preact';
import { useLayoutEffect } from 'preact/hooks';
import { useI18n } from '../i18n';
import { LegalDialog } from '../legal/LegalDialog';
import type { Actions } from './actions';
import { BackgroundScene } from './BackgroundScene';
import { CrashDialog } from './CrashDialog';
import { ErrorBoundary } from './ErrorBoundary';
import { installReady, playReady } from './derived';
import { HomePage } from './HomePage';
import { Notices } from './Notices';
import { OptimizePage } from './optimize/OptimizePage';
import { PlayerHead } from './PlayerHead';
import './pages.css';
import { SettingsPage } from './settings/SettingsPage';
import { ShopPage } from './shop/ShopPage';
import { FriendsPanel } from './social/FriendsPanel';
import { loadVersions } from './settings/settingsActions';
import type { LauncherState, Page, Store } from './store';

interface RailButtonProps {
  label: string;
  title?: string;
  current?: boolean;
  pressed?: boolean;
  disabled?: boolean;
  onClick: () => void;
  children: ComponentChildren;
}

function RailButton({ label, title, current, pressed, disabled, onClick, children }: RailButtonProps) {
  return (
    <button type="button" class={current === true || pressed === true ? 'on' : undefined} aria-label={label} title={title ?? label}
      aria-current={current === true ? 'page' : undefined} aria-pressed={pressed} disabled={disabled} onClick={onClick}>
      {children}
    </button>
  );
}

interface Props {
  state: LauncherState;
  store: Store;
  actions: Actions;
  // Whether the home page shown first takes the keyboard (see `HomePage`).
  takeFocus?: boolean;
}

function CurrentPage({ page, ...props }: Props & { page: Page }) {
  switch (page) {
    case 'home':
      return <HomePage {...props} />;
    case 'settings':
      return <SettingsPage state={props.state} store={props.store} actions={props.actions} />;
    case 'optimize':
      return <OptimizePage state={props.state} store={props.store} actions={props.actions} />;
    case 'shop':
      return (
        <ShopPage connected={props.state.player !== null} player={props.state.player?.name ?? null}
          onLogin={() => void props.actions.startSignIn()} loginDisabled={props.state.busy} />
      );
    default:
      return <section class="page" />;
  }
}

export function MainLayout({ state, store, actions, takeFocus = false }: Props) {
  const { t } = useI18n();
  const page = state.currentPage;
  const show = (next: Page) => () => {
    store.set({ currentPage: next });
  };
  // A mark per page as it enters the document, for the page-switch measurements.
  useLayoutEffect(() => {
    performance.mark(`page:${page}`);
  }, [page]);
  const ready = installReady(state);
  const withSocial = page === 'home' && playReady(state) && state.social;

  return (
    <main class="win">
      {state.crash !== null && <CrashDialog crash={state.crash} onClose={() => { store.set({ crash: null }); }} />}
      <BackgroundScene index={state.backgroundIndex} blur={page !== 'home'} />
      <nav class="rail" aria-label={t('nav.label')}>
        <div class={state.player === null ? 'me' : 'me signed'} title={state.player?.name ?? t('nav.notConnected')}
          aria-label={state.player?.name ?? t('nav.notConnected')} role="img">
          {state.player !== null && <PlayerHead name={state.player.name} size={44} />}
        </div>
        <span class="line" />
        <RailButton label={t('nav.home')} current={page === 'home'} onClick={show('home')}>
          <House size={22} aria-hidden="true" />
        </RailButton>
        <RailButton label={t('nav.social')} title={t('nav.socialToggle')} pressed={state.social}
          disabled={!(playReady(state) && page === 'home')} onClick={actions.toggleSocial}>
          <UsersRound size={22} aria-hidden="true" />
        </RailButton>
        <span class="sp" />
        <RailButton label={t('nav.optimize')} current={page === 'optimize'} disabled={!ready}
          onClick={() => { store.set({ currentPage: 'optimize' }); if (state.plan === null) void actions.analyze(); }}>
          <Gauge size={22} aria-hidden="true" />
        </RailButton>
        <RailButton label={t('nav.shop')} current={page === 'shop'} onClick={show('shop')}>
          <ShoppingBag size={22} aria-hidden="true" />
        </RailButton>
        <RailButton label={t('nav.settings')} current={page === 'settings'} disabled={state.installing}
          onClick={() => { store.set({ currentPage: 'settings' }); void loadVersions(store, actions); }}>
          <Settings size={22} aria-hidden="true" />
        </RailButton>
      </nav>
      {state.readTab !== null && (
        <LegalDialog mode="read" initialTab={state.readTab} onClose={() => { store.set({ readTab: null }); }} />
      )}
      <div class={withSocial ? 'body with-social' : 'body'}>
        <div class="content">
          <Notices {...state} actions={actions} onDismiss={() => { store.set({ errorText: '', updateFailure: '' }); }} />
          <ErrorBoundary resetKey={page}>
            <CurrentPage page={page} state={state} store={store} actions={actions} takeFocus={takeFocus} />
          </ErrorBoundary>
        </div>
        {withSocial && (
          // A new player (a sign-in, a sign-out) asks for the friends at once, not a minute later.
          <ErrorBoundary key={state.player?.name ?? ''}>
            <FriendsPanel />
          </ErrorBoundary>
        )}
      </div>
    </main>
  );
}
