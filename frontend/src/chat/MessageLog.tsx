import { memo } from 'preact/compat';
import { useMemo } from 'preact/hooks';
import { useI18n } from '../i18n';
import { shownBadges } from './chatRules';
import type { ChatEntry } from './chatTypes';
import { bubbleShape, datable, dayName, groupMessages, type GroupItem } from './grouping';
import type { OpenMenu } from './logActions';
import { Avatar } from './MediaParts';
import { MessageRow } from './MessageRow';

interface LogProps {
  messages: readonly ChatEntry[];
  showNames: boolean;
  self: string;
  mapOn: boolean;
  menu: OpenMenu | null;
}

// The conversation's messages: day separators, then groups of one sender's messages.
export function MessageLog({ messages, showNames, self, mapOn, menu }: LogProps) {
  const { t, bcp47 } = useI18n();
  // Regrouped only when the game sends a new list, not when the player types or opens a menu.
  const items = useMemo(() => groupMessages(messages), [messages]);
  const formats = useMemo(
    () => ({
      time: new Intl.DateTimeFormat(bcp47, { hour: '2-digit', minute: '2-digit' }),
      day: new Intl.DateTimeFormat(bcp47, { weekday: 'long', day: 'numeric', month: 'long' }),
    }),
    [bcp47],
  );
  const now = Date.now();

  return (
    <>
      {items.map((item) => {
        if (item.kind === 'day') {
          const name = dayName(item.at, now);
          return (
            <div key={item.key} class="chat-day" role="separator">
              {name === 'date' ? formats.day.format(item.at) : t(`chat.${name}`)}
            </div>
          );
        }
        const open = menu !== null && item.messages.some((message) => message.id === menu.id) ? menu : null;
        return <Group key={item.key} group={item} showNames={showNames} self={self} mapOn={mapOn} menu={open} time={formats.time} />;
      })}
    </>
  );
}

interface GroupProps {
  group: GroupItem;
  showNames: boolean;
  self: string;
  mapOn: boolean;
  menu: OpenMenu | null;
  time: Intl.DateTimeFormat;
}

function GroupView({ group, showNames, self, mapOn, menu, time }: GroupProps) {
  const { t } = useI18n();
  const first = group.messages[0];
  const last = group.messages[group.messages.length - 1];
  if (first === undefined || last === undefined) return null;
  if (group.system) return <p class="chat-system">{first.text}</p>;

  const mine = first.mine === true;
  const grade = first.grade && typeof first.grade.color === 'string' ? first.grade : null;
  return (
    <article class={mine ? 'chat-group mine' : 'chat-group'} aria-label={mine ? t('chat.me') : first.from}>
      {!mine && <Avatar message={first} />}
      <div class="chat-group-body">
        {!mine && showNames && (
          <p class="chat-author">
            <b style={grade ? { color: grade.color } : undefined}>{first.from}</b>
            {grade && (
              <span class="chat-role grade" style={{ color: grade.color, borderColor: grade.color }}>
                {grade.label}
              </span>
            )}
            {shownBadges(first.badges).map((badge, index) => (
              <span key={index} class="chat-role" style={{ color: badge.color, borderColor: badge.color }}>
                {badge.label}
              </span>
            ))}
          </p>
        )}
        {group.messages.map((message, index) => (
          <MessageRow key={message.id} message={message} shape={bubbleShape(index, group.messages.length)}
            time={datable(message.at) ? time.format(message.at) : ''} self={self} mapOn={mapOn}
            menu={menu !== null && menu.id === message.id ? menu.kind : null} />
        ))}
        {datable(last.at) && (
          <time class="chat-time" dateTime={new Date(last.at).toISOString()}>
            {time.format(last.at)}
          </time>
        )}
      </div>
    </article>
  );
}

// A group is drawn again only when what it shows changed: the game resends every message
// of the conversation with each update.
function sameGroup(before: GroupProps, after: GroupProps): boolean {
  if (
    before.showNames !== after.showNames ||
    before.self !== after.self ||
    before.mapOn !== after.mapOn ||
    before.time !== after.time ||
    before.menu?.id !== after.menu?.id ||
    before.menu?.kind !== after.menu?.kind
  )
    return false;
  const a = before.group.messages;
  const b = after.group.messages;
  return a === b || (a.length === b.length && a.every((message, index) => JSON.stringify(message) === JSON.stringify(b[index])));
}

const Group = memo(GroupView, sameGroup);
