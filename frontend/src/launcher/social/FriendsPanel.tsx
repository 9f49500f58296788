import { ChevronDown, LoaderCircle, RefreshCw, UsersRound, WifiOff, type LucideIcon } from 'lucide-preact';
import { useMemo, useState } from 'preact/hooks';
import { useI18n } from '../../i18n';
import { friends as askFriends } from '../../pageCommands';
import { ErrorBoundary } from '../ErrorBoundary';
import { avatarHue, friendsOf, readCollapsed, serverLabel, type Collapsed, type Friend } from './rules';
import { usePolled } from './usePolled';
import './social.css';

export const collapsedKey = 'orvane-friends-collapsed';

function loadCollapsed(): Collapsed {
  try {
    return readCollapsed(localStorage.getItem(collapsedKey));
  } catch {
    return {};
  }
}

export function EmptyState({ Icon, spin = false, title, text }: { Icon: LucideIcon; spin?: boolean; title: string; text?: string }) {
  return (
    <div class="empty-state">
      <Icon size={36} class={spin ? 'spin' : undefined} aria-hidden="true" />
      <b>{title}</b>
      {text !== undefined && <p class="small">{text}</p>}
    </div>
  );
}

function FriendRow({ friend }: { friend: Friend }) {
  const { t } = useI18n();
  const playing = friend.online && friend.server !== null;
  return (
    <li class={friend.online ? 'fr' : 'fr dim'}>
      <span class={friend.online ? 'av st-game' : 'av st-off'} style={{ background: `hsl(${String(avatarHue(friend.uuid))}, 35%, 38%)` }}
        aria-hidden="true">
        {friend.name.charAt(0).toUpperCase()}
      </span>
      <div>
        <b>{friend.name}</b>
        <span class="muted small">{playing ? t('social.inGame', { server: serverLabel(friend.server ?? '') }) : t('presence.off')}</span>
      </div>
    </li>
  );
}

function Group({ id, label, members, collapsed, onToggle }: { id: 'on' | 'off'; label: string; members: Friend[]; collapsed: boolean; onToggle: () => void }) {
  return (
    <section>
      <h3 class="grp">
        <button type="button" aria-expanded={!collapsed} aria-controls={`grp-${id}`} onClick={onToggle}>
          <ChevronDown size={16} class={collapsed ? 'rot' : undefined} aria-hidden="true" />
          {`${label} · ${String(members.length)}`}
        </button>
      </h3>
      <ul id={`grp-${id}`} hidden={collapsed}>
        {members.map((friend) => <FriendRow key={friend.uuid + friend.name} friend={friend} />)}
      </ul>
    </section>
  );
}

// The friends in game and the others, fetched now and every minute while the page is seen.
export function FriendsPanel() {
  const { t } = useI18n();
  const { data, failed, refresh } = usePolled(askFriends);
  const [collapsed, setCollapsed] = useState<Collapsed>(loadCollapsed);
  const list = useMemo(() => (data === null ? null : friendsOf(data)), [data]);

  const toggle = (id: 'on' | 'off') => () => {
    const next = { ...collapsed, [id]: collapsed[id] !== true };
    setCollapsed(next);
    try {
      localStorage.setItem(collapsedKey, JSON.stringify(next));
    } catch {
      // kept for this run only
    }
  };

  let body;
  if (list === null && failed) body = <EmptyState Icon={WifiOff} title={t('social.errorTitle')} text={t('social.error')} />;
  else if (list === null) body = <EmptyState Icon={LoaderCircle} spin title={t('boot.loading')} />;
  else if (list.length === 0) body = <EmptyState Icon={UsersRound} title={t('social.emptyTitle')} text={t('social.empty')} />;
  else {
    const online = list.filter((friend) => friend.online);
    const offline = list.filter((friend) => !friend.online);
    body = (
      <>
        {online.length > 0 && <Group id="on" label={t('presence.game')} members={online} collapsed={collapsed.on === true} onToggle={toggle('on')} />}
        {offline.length > 0 && <Group id="off" label={t('presence.off')} members={offline} collapsed={collapsed.off === true} onToggle={toggle('off')} />}
      </>
    );
  }

  return (
    <aside class="social" aria-label={t('social.title')}>
      <div class="social-head">
        <h2>{t('social.title')}</h2>
        <button type="button" class="icon" aria-label={t('social.refresh')} title={t('social.refresh')} onClick={refresh}>
          <RefreshCw size={16} aria-hidden="true" />
        </button>
      </div>
      <div class="friends" aria-live="polite">
        <ErrorBoundary resetKey={data}>{body}</ErrorBoundary>
      </div>
    </aside>
  );
}
