import { openMainWindow } from '../commands';
import { useI18n } from '../i18n';
import type { GameStatus } from './bridge';
import { closeWindow } from './ToolHeader';

// What a tool window shows while no game is linked.
export function ToolEmptyState({ text, status }: { text: string; status: GameStatus }) {
  const { t } = useI18n();
  if (status === 'loading') {
    return (
      <div class="live-empty" role="status">
        {t('live.loadingText')}
      </div>
    );
  }
  // The launcher comes back first; this window closes only once it has.
  const openLauncher = () => {
    openMainWindow().then(closeWindow, () => undefined);
  };
  return (
    <div class="live-empty">
      <p>{text}</p>
      <button type="button" class="primary" onClick={openLauncher}>
        {t('live.openLauncher')}
      </button>
    </div>
  );
}
