import { useMemo } from 'preact/hooks';
import { useI18n } from '../i18n';
import { ErrorBoundary } from '../launcher/ErrorBoundary';
import { useBridgeTopic, useGameStatus } from '../tools/bridge';
import { ToolEmptyState } from '../tools/ToolEmptyState';
import { ToolHeader } from '../tools/ToolHeader';
import { defaultMaxLength } from './chatRules';
import { readChat } from './chatTypes';
import { ConversationBody } from './ConversationBody';

// The chat tool window: the player's conversations on the server, while the game runs.
export function ChatView() {
  const { t } = useI18n();
  const raw = useBridgeTopic<unknown>('chat');
  const chat = useMemo(() => readChat(raw), [raw]);
  const status = useGameStatus(chat !== null);

  let body;
  if (chat === null) body = <ToolEmptyState text={t('chat.empty')} status={status} />;
  else if (chat.available === false || !Array.isArray(chat.tabs)) body = <div class="live-empty">{t('chat.unavailable')}</div>;
  else
    body = (
      <ConversationBody tabs={chat.tabs} maxLength={chat.maxLength ?? defaultMaxLength} self={chat.self ?? ''}
        mapOn={Boolean(chat.map)} vanished={Boolean(chat.vanish)} />
    );

  return (
    <main class="live">
      <ToolHeader title={t('chat.title')} icon="chat" status={status} closeOnEscape={false} />
      <section class="live-body chat-host">
        {/* A conversation state that cannot be drawn leaves the frame; the next state is drawn afresh. */}
        <ErrorBoundary resetKey={chat}>{body}</ErrorBoundary>
      </section>
    </main>
  );
}
