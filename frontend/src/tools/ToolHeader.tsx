import { Minus, Pin, PinOff, X } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { setWindowPinned, windowPinned } from '../commands';
import { currentWindow } from '../hostApi';
import { useI18n } from '../i18n';
import type { GameStatus } from './bridge';

const statusKey: Record<GameStatus, string> = { live: 'live.on', loading: 'live.loading', off: 'live.off' };

export const closeWindow = () => {
  currentWindow.close().catch(() => undefined);
};

interface Props {
  title: string;
  icon: 'chat' | 'optimization';
  status: GameStatus;
  closeOnEscape: boolean;
}

// A tool window's own title bar: it moves the frameless window, keeps it on top, minimizes
// and closes it.
export function ToolHeader({ title, icon, status, closeOnEscape }: Props) {
  const { t } = useI18n();
  const [pinned, setPinned] = useState(false);
  const touched = useRef(false);

  useEffect(() => {
    windowPinned().then(
      (saved) => {
        if (!touched.current) setPinned(saved);
      },
      () => undefined,
    );
  }, []);

  useEffect(() => {
    if (!closeOnEscape) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape' && !event.defaultPrevented) closeWindow();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, [closeOnEscape]);

  const onMouseDown = (event: MouseEvent) => {
    if (event.button !== 0) return;
    if (event.target instanceof Element && event.target.closest('button') !== null) return;
    currentWindow.startDragging().catch(() => undefined);
  };

  const flipPin = () => {
    const next = !pinned;
    touched.current = true;
    setPinned(next);
    setWindowPinned(next).catch(() => undefined);
  };

  const pinLabel = t(pinned ? 'tool.unpin' : 'tool.pin');
  return (
    <header class="live-head" onMouseDown={onMouseDown}>
      <img src={`/tools/${icon}.svg`} width={28} height={28} alt="" draggable={false} />
      <div class="live-title">
        <h1>{title}</h1>
        <span class={`live-status is-${status}`}>{t(statusKey[status])}</span>
      </div>
      <button type="button" class="live-icon" aria-pressed={pinned} aria-label={pinLabel} title={pinLabel} onClick={flipPin}>
        {pinned ? <PinOff size={16} aria-hidden="true" /> : <Pin size={16} aria-hidden="true" />}
      </button>
      <button type="button" class="live-icon" aria-label={t('win.minimize')} title={t('win.minimize')}
        onClick={() => void currentWindow.minimize().catch(() => undefined)}>
        <Minus size={16} aria-hidden="true" />
      </button>
      <button type="button" class="live-icon" aria-label={t('live.close')} title={t('live.close')} onClick={closeWindow}>
        <X size={16} aria-hidden="true" />
      </button>
    </header>
  );
}
