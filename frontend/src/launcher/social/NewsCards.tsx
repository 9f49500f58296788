import { Check, ExternalLink } from 'lucide-preact';
import { useCallback, useMemo, useState } from 'preact/hooks';
import { openUrl } from '../../hostApi';
import { useI18n } from '../../i18n';
import { launcherFeed } from '../../pageCommands';
import { ErrorBoundary } from '../ErrorBoundary';
import { useOperatorDomain } from '../operatorDomain';
import { PlayerHead } from '../PlayerHead';
import { feedOf, linkAllowed, newsDate } from './rules';
import { usePolled } from './usePolled';
import './social.css';

// The latest news, the photo of the week, and the account and server's state, from the hub's
// feed in the page language, fetched now and every minute while the page is seen.
export function NewsCards({ player }: { player: string }) {
  const { bcp47, lang, t } = useI18n();
  const fetchFeed = useCallback(() => launcherFeed(lang), [lang]);
  const { data, failed } = usePolled(fetchFeed);
  const domain = useOperatorDomain();
  const feed = useMemo(() => (data === null ? null : feedOf(data)), [data]);
  const [coverFailed, setCoverFailed] = useState<string | null>(null);
  const status = t(failed ? 'card.unavailable' : 'boot.loading');
  const open = (url: string) => () => {
    if (linkAllowed(url, domain)) openUrl(url).catch(() => undefined);
  };
  const news = feed?.news ?? null;
  const photo = feed?.photo ?? null;
  const date = news === null ? '' : newsDate(news.date, bcp47);

  return (
    <ErrorBoundary resetKey={data}>
      <div class={photo !== null ? 'cards with-photo' : 'cards'}>
        <section class="card glass">
          <h2>{t('card.news')}</h2>
          {news !== null ? (
            <button type="button" class="news-big" onClick={open(news.url)}>
              {news.cover !== '' && coverFailed !== news.cover && (
                <img src={news.cover} alt="" onError={() => { setCoverFailed(news.cover); }} />
              )}
              <span class="muted small">{[news.category, date].filter((part) => part !== '').join(' · ')}</span>
              <b>{news.title}</b>
              <span class="news-text">{news.description}</span>
              <span class="read-more">
                {t('card.readMore')}
                <ExternalLink size={14} aria-hidden="true" />
              </span>
            </button>
          ) : (
            <p class="muted">{feed !== null ? t('card.noNews') : status}</p>
          )}
        </section>
        {photo !== null && (
          <section class="card glass">
            <h2>{t('card.photo')}</h2>
            <button type="button" class="card-photo" onClick={open(photo.page)}>
              <img src={photo.url} alt={photo.caption !== '' ? photo.caption : t('card.photoAlt', { name: photo.author })} />
            </button>
            <span class="muted small">{t('card.photoBy', { name: photo.author })}</span>
          </section>
        )}
        <section class="card glass">
          <h2>{t('card.server')}</h2>
          <div class="row">
            <PlayerHead name={player} size={40} />
            <div>
              <b>{player}</b>
              <span class="muted small signed">
                <Check size={14} aria-hidden="true" />
                {t('card.signedIn')}
              </span>
            </div>
          </div>
          {feed === null ? (
            <p class="muted small">{status}</p>
          ) : (
            <p class="server-state">
              <span class={feed.server.online ? 'dot on' : 'dot'} aria-hidden="true" />
              {feed.server.online ? t('card.serverOnline', { n: feed.server.players, max: feed.server.max }) : t('card.serverSleep')}
            </p>
          )}
        </section>
      </div>
    </ErrorBoundary>
  );
}
