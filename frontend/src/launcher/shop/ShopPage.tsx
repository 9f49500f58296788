import { BadgeCheck, CalendarClock, ExternalLink, Gamepad2, LogIn, RefreshCw, ShieldCheck } from 'lucide-preact';
import { useCallback, useEffect, useMemo, useRef, useState } from 'preact/hooks';
import { openUrl } from '../../hostApi';
import { useI18n } from '../../i18n';
import { shopBuy, shopCatalog, shopGrades } from '../../pageCommands';
import { ErrorBoundary } from '../ErrorBoundary';
import { errorText } from '../errors';
import { domainOnce } from '../operatorDomain';
import { pageVisible } from '../social/usePolled';
import { GradeCard } from './GradeCard';
import { ShopOverlays } from './ShopOverlays';
import { catalogOf, dateText, ownedOf, shopView, type Catalog, type Owned } from './rules';
import './shop.css';

export const watchPeriodMs = 5000;
export const watchChecks = 60;

interface Props {
  connected: boolean;
  player: string | null;
  // The launcher's sign-in, offered to a player who is not signed in; disabled while busy.
  onLogin: () => void;
  loginDisabled: boolean;
}

// The season's grades with the price the player would pay now, and the purchase: the core
// opens the checkout in the browser, then the page checks the grades every 5 s until the
// bought one appears or 60 checks have been made.
export function ShopPage({ connected, player, onLogin, loginDisabled }: Props) {
  const { bcp47, t } = useI18n();
  const [catalog, setCatalog] = useState<Catalog | null>(null);
  const [owned, setOwned] = useState<Owned[]>([]);
  const [error, setError] = useState('');
  const [opening, setOpening] = useState<string | null>(null);
  const [awaited, setAwaited] = useState<string | null>(null);
  const [delivered, setDelivered] = useState<string | null>(null);
  const watch = useRef<ReturnType<typeof setInterval> | null>(null);
  const watchRun = useRef(0);
  const alive = useRef(true);
  // Read through a call: an answer may arrive after the page has gone.
  const shown = () => alive.current;

  const stopWatch = useCallback(() => {
    if (watch.current !== null) clearInterval(watch.current);
    watch.current = null;
  }, []);

  const load = useCallback(async () => {
    setError('');
    try {
      const loaded = catalogOf(await shopCatalog());
      if (!shown()) return;
      setCatalog(loaded);
      if (connected) {
        const mine = ownedOf(await shopGrades());
        if (shown()) setOwned(mine);
      }
    } catch (failure) {
      if (alive.current) setError(errorText(failure));
    }
  }, [connected]);

  useEffect(() => {
    alive.current = true;
    void load();
    return () => {
      alive.current = false;
      stopWatch();
      watchRun.current += 1;
      setAwaited(null);
    };
  }, [load, stopWatch]);

  const buy = async (item: string) => {
    setError('');
    setDelivered(null);
    setOpening(item);
    try {
      await shopBuy(item);
      if (!alive.current) return;
      stopWatch();
      setAwaited(item);
      const run = ++watchRun.current;
      let checks = 0;
      watch.current = setInterval(() => {
        // A hidden window skips the check without counting it.
        if (!pageVisible()) return;
        checks += 1;
        const last = checks >= watchChecks;
        if (last) stopWatch();
        void shopGrades().then(ownedOf, () => null).then((mine) => {
          if (!alive.current || run !== watchRun.current) return;
          if (mine !== null && mine.some((entry) => entry.item === item)) {
            stopWatch();
            setOwned(mine);
            setAwaited(null);
            setDelivered(item);
          } else if (last) {
            setAwaited(null);
          }
        });
      }, watchPeriodMs);
    } catch (failure) {
      if (alive.current) setError(errorText(failure));
    } finally {
      if (alive.current) setOpening(null);
    }
  };

  // Forgets the awaited item; the payment in the browser goes on.
  const cancelWatch = () => {
    stopWatch();
    watchRun.current += 1;
    setAwaited(null);
  };

  const openWebShop = () => {
    void domainOnce().then((domain) => {
      if (domain !== null) openUrl(`https://${domain}/boutique`).catch(() => undefined);
    });
  };

  const view = useMemo(() => (catalog === null ? null : shopView(catalog, owned)), [catalog, owned]);
  const currency = catalog?.currency ?? 'EUR';

  return (
    <section class="page shop" aria-labelledby="t-shop">
      <div class="shop-head">
        <div>
          {catalog?.season != null && (
            <p class="shop-season">
              <CalendarClock size={16} aria-hidden="true" />
              {t('shop.season', { s: catalog.season.id, d: dateText(catalog.season.endsAt, bcp47) })}
            </p>
          )}
          <h1 id="t-shop">{t('shop.title')}</h1>
          <p class="muted">{t('shop.lead')}</p>
        </div>
        <button type="button" onClick={() => void load()}>
          <RefreshCw size={16} aria-hidden="true" />
          {t('shop.refresh')}
        </button>
      </div>
      {error !== '' && <p class="alert-line" role="alert">{error}</p>}
      {!connected && (
        <div class="shop-login">
          <p class="muted">{t('shop.needLogin')}</p>
          <button type="button" class="primary" disabled={loginDisabled} onClick={onLogin}>
            <LogIn size={16} aria-hidden="true" />
            {t('btn.login')}
          </button>
        </div>
      )}
      {view !== null && (
        <ShopOverlays cards={view.cards} awaited={awaited} delivered={delivered} currency={currency}
          onCancel={cancelWatch} onClose={() => { setDelivered(null); }} />
      )}
      <div class="shop-main">
        <ErrorBoundary resetKey={catalog}>
          {catalog !== null && !catalog.open && <p class="shop-closed glass">{t('shop.closed')}</p>}
          {catalog !== null && catalog.open && view !== null && (
            <div class="shop-grid">
              {view.cards.map((card) => (
                <GradeCard key={card.item.id} card={card} paidThisSeason={view.paidThisSeason} currency={currency} player={player}
                  buyDisabled={!connected || opening !== null || awaited !== null || card.included} opening={opening === card.item.id}
                  onBuy={() => void buy(card.item.id)} />
              ))}
            </div>
          )}
        </ErrorBoundary>
        <aside class="shop-side">
          <div class="shop-site glass">
            <h2>{t('shop.site.title')}</h2>
            <p class="muted small">{t('shop.site.lead')}</p>
            <button type="button" onClick={openWebShop}>
              {t('shop.site.open')}
              <ExternalLink size={16} aria-hidden="true" />
            </button>
          </div>
          <ul class="shop-trust">
            <li><ShieldCheck size={16} aria-hidden="true" />{t('shop.secure')}</li>
            <li><Gamepad2 size={16} aria-hidden="true" />{t('shop.fair')}</li>
            <li><BadgeCheck size={16} aria-hidden="true" />{t('shop.instant')}</li>
          </ul>
        </aside>
      </div>
    </section>
  );
}
