import { useI18n } from '../i18n';
import { useBridgeTopic, useGameStatus } from '../tools/bridge';
import { ToolEmptyState } from '../tools/ToolEmptyState';
import { ToolHeader } from '../tools/ToolHeader';

export function ChatView() {
  const { t } = useI18n();
  const message = useBridgeTopic<unknown>('chat');
  const status = useGameStatus(message !== null);
  return (
    <main class="live">
      <ToolHeader title={t('chat.title')} icon="chat" status={status} closeOnEscape={false} />
      <section class="live-body">{message === null && <ToolEmptyState text={t('chat.empty')} status={status} />}</section>
    </main>
  );
}
