import { Flag, FaceSlightlySmilingPlus, Reply, X } from 'lucide-preact';
import { useI18n } from '../i18n';
import { itemLabel, reportReasons } from './chatRules';
import type { ChatEntry } from './chatTypes';
import { formatText } from './formatting';
import type { BubbleShape } from './grouping';
import { useLogActions, type MenuKind } from './logActions';
import { ImageBlock, ReactionGlyph } from './MediaParts';
import { PlaceCard } from './PlaceCard';
import { parsePlace } from './places';
import { useMedia } from './useChatMedia';

// Bold runs and mention chips; the text is never read as markup.
export function FormattedText({ text, self }: { text: string; self: string }) {
  return (
    <>
      {formatText(text, self).map((piece, index) => {
        const shown = piece.mention === undefined ? piece.text : <span class={piece.mine ? 'chat-mention me' : 'chat-mention'}>{piece.text}</span>;
        return piece.bold ? <b key={index}>{shown}</b> : <span key={index}>{shown}</span>;
      })}
    </>
  );
}

interface RowProps {
  message: ChatEntry;
  shape: BubbleShape;
  time: string;
  self: string;
  mapOn: boolean;
  menu: MenuKind | null;
}

export function MessageRow({ message, shape, time, self, mapOn, menu }: RowProps) {
  const { t } = useI18n();
  const log = useLogActions();
  const media = useMedia();
  const from = message.mine ? t('chat.me') : message.from;
  const place = message.type === 'TEXT' ? parsePlace(message.text) : null;
  const actionable = message.type !== 'SYSTEM' && message.id > 0;

  const closeOnEscape = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    log.closeMenu();
  };

  let content;
  if (message.type === 'IMAGE') content = <ImageBlock mediaKey={message.text} from={from} />;
  else if (place !== null) content = <PlaceCard place={place} sender={message.from} mapOn={mapOn} />;
  else
    content = (
      <p class={`chat-bubble ${shape}`} onContextMenu={(event) => {
        event.preventDefault();
        log.copy(message.text);
      }}>
        <FormattedText text={message.text} self={self} />
      </p>
    );

  return (
    <div id={`chat-msg-${String(message.id)}`} class={menu === null ? 'chat-msg' : 'chat-msg open'} title={time === '' ? undefined : time}>
      {message.reply && (
        <button type="button" class="chat-quote" onClick={() => {
          if (message.reply) log.quote(message.reply.id);
        }}>
          <Reply size={12} aria-hidden="true" />
          <b>{message.reply.from}</b> {message.reply.text}
        </button>
      )}
      <div class="chat-msg-main">
        {content}
        {actionable && <MessageActions message={message} menu={menu} />}
      </div>
      {actionable && menu === 'react' && (
        <div class="chat-picker" role="group" aria-label={t('chat.react')} onKeyDown={closeOnEscape}>
          {media.state.icons.map((icon) => (
            <button type="button" key={icon.item} aria-label={itemLabel(icon.item)} title={itemLabel(icon.item)} onClick={() => {
              media.react(message.id, icon.item);
              log.closeMenu();
            }}>
              <ReactionGlyph item={icon.item} />
            </button>
          ))}
        </div>
      )}
      {actionable && menu === 'report' && <ReportMenu id={message.id} onKeyDown={closeOnEscape} />}
      {message.reactions && message.reactions.length > 0 && (
        <div class="chat-reactions">
          {message.reactions.map((reaction) => (
            <button type="button" key={reaction.item} class={reaction.mine ? 'mine' : undefined} aria-pressed={reaction.mine === true}
              aria-label={t('chat.reactionCount', { item: itemLabel(reaction.item), n: reaction.count })}
              onClick={() => {
                media.react(message.id, reaction.item);
              }}>
              <ReactionGlyph item={reaction.item} />
              <span>{reaction.count}</span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

function MessageActions({ message, menu }: { message: ChatEntry; menu: MenuKind | null }) {
  const { t } = useI18n();
  const log = useLogActions();
  return (
    <div class="chat-actions" role="toolbar" aria-label={t('chat.actions')}>
      <button type="button" class="live-icon" aria-label={t('chat.reply')} title={t('chat.reply')} onClick={() => {
        log.reply(message);
      }}>
        <Reply size={14} aria-hidden="true" />
      </button>
      <button type="button" class="live-icon" aria-label={t('chat.react')} title={t('chat.react')} aria-expanded={menu === 'react'}
        onClick={() => {
          log.toggleMenu(message.id, 'react');
        }}>
        <FaceSlightlySmilingPlus size={14} aria-hidden="true" />
      </button>
      {message.reportable && (
        <button type="button" class="live-icon" aria-label={t('chat.report')} title={t('chat.report')} aria-expanded={menu === 'report'}
          onClick={() => {
            log.toggleMenu(message.id, 'report');
          }}>
          <Flag size={14} aria-hidden="true" />
        </button>
      )}
    </div>
  );
}

function ReportMenu({ id, onKeyDown }: { id: number; onKeyDown: (event: KeyboardEvent) => void }) {
  const { t } = useI18n();
  const log = useLogActions();
  const media = useMedia();
  const answer = media.state.reports.get(String(id));
  return (
    <div class="chat-report" role="group" aria-label={t('chat.report')} onKeyDown={onKeyDown}>
      {answer === undefined ? (
        reportReasons.map((reason) => (
          <button type="button" key={reason} onClick={() => {
            media.report(id, reason);
          }}>
            {t(`chat.reason.${reason}`)}
          </button>
        ))
      ) : (
        <p role="status">{t(answer ? 'chat.reported' : 'chat.reportFailed')}</p>
      )}
      <button type="button" class="live-icon" aria-label={t('live.close')} title={t('live.close')} onClick={log.closeMenu}>
        <X size={14} aria-hidden="true" />
      </button>
    </div>
  );
}
