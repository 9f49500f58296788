import { X } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import { useI18n } from '../i18n';
import { useMedia } from './useChatMedia';

interface Props {
  to: string;
  onClose: () => void;
  // Shares the photo into the shown conversation.
  onChoose: (name: string) => void;
}

// The player's captures, one of which can be sent into the conversation.
export function PhotoPicker({ to, onClose, onChoose }: Props) {
  const { t } = useI18n();
  const media = useMedia();
  const { photos, shared } = media.state;
  const [sending, setSending] = useState<string | null>(null);
  const first = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    first.current?.focus();
  }, [photos]);

  useEffect(() => {
    if (shared === null || sending === null || shared.name !== sending) return;
    setSending(null);
    if (shared.ok) onClose();
  }, [shared]);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    onClose();
  };

  return (
    <section id="chat-photos" class="chat-photos" aria-labelledby="chat-photos-title" onKeyDown={onKeyDown}>
      <header class="row between">
        <h2 id="chat-photos-title">{t('chat.photosTitle', { to })}</h2>
        <button type="button" class="live-icon" aria-label={t('live.close')} title={t('live.close')} onClick={onClose}>
          <X size={14} aria-hidden="true" />
        </button>
      </header>
      {photos === null && <p class="muted">{t('chat.imageLoading')}</p>}
      {photos?.length === 0 && <p class="muted">{t('chat.noPhotos')}</p>}
      {photos !== null && photos.length > 0 && (
        <div class="chat-photo-grid">
          {photos.map((photo, index) => (
            <button type="button" key={photo.name} ref={index === 0 ? first : null} disabled={sending !== null}
              aria-busy={sending === photo.name} onClick={() => {
                setSending(photo.name);
                onChoose(photo.name);
              }}>
              {photo.thumb !== null ? <img src={photo.thumb} alt={photo.name} draggable={false} /> : <span>{photo.name}</span>}
              {sending === photo.name && <span class="chat-photo-sending">{t('chat.photoSending')}</span>}
            </button>
          ))}
        </div>
      )}
      {shared !== null && !shared.ok && (
        <p class="chat-error" role="alert">
          {shared.error ?? t('chat.photoFailed')}
        </p>
      )}
    </section>
  );
}
