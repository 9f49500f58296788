import { currentWindow } from './hostApi';
import { useI18n } from './i18n';

// The launcher window has no system frame: this bar moves, minimizes and closes it.
export function TitleBar() {
  const { t } = useI18n();

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    if (event.target instanceof Element && event.target.closest('button') !== null) return;
    currentWindow.startDragging().catch(() => undefined);
  };

  return (
    <header class="titlebar" onMouseDown={onMouseDown}>
      <div class="titlebar-brand">
        <img src="/favicon.svg" width={16} height={16} alt="" draggable={false} />
        <span>Orvane Valtrek</span>
      </div>
      <div class="titlebar-buttons">
        <button type="button" aria-label={t('win.minimize')} title={t('win.minimize')}
          onClick={() => void currentWindow.minimize().catch(() => undefined)}>
          <svg viewBox="0 0 24 24" width="16" height="16" aria-hidden="true"><path d="M5 12h14" /></svg>
        </button>
        <button type="button" class="close" aria-label={t('win.close')} title={t('win.close')}
          onClick={() => void currentWindow.close().catch(() => undefined)}>
          <svg viewBox="0 0 24 24" width="16" height="16" aria-hidden="true"><path d="M6 6l12 12M18 6 6 18" /></svg>
        </button>
      </div>
    </header>
  );
}
