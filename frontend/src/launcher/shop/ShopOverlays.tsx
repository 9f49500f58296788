import { Check } from 'lucide-preact';
import { useEffect, useRef } from 'preact/hooks';
import { useI18n } from '../../i18n';
import { GradeBadge } from './GradeCard';
import { priceText, type Card } from './rules';

interface Props {
  cards: Card[];
  awaited: string | null;
  delivered: string | null;
  currency: string;
  onCancel: () => void;
  onClose: () => void;
}

// The payment watch and the grade delivered, over the page. Escape cancels the watch, or
// closes the delivered overlay.
export function ShopOverlays({ cards, awaited, delivered, currency, onCancel, onClose }: Props) {
  const { bcp47, t } = useI18n();
  const waiting = cards.find((card) => card.item.id === awaited);
  const done = waiting === undefined ? cards.find((card) => card.item.id === delivered) : undefined;
  const button = useRef<HTMLButtonElement>(null);
  const shown = waiting !== undefined ? 'wait' : done !== undefined ? 'done' : null;

  useEffect(() => {
    if (shown === null) return;
    button.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      if (shown === 'wait') onCancel();
      else onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => { window.removeEventListener('keydown', onKey); };
  }, [shown, onCancel, onClose]);

  if (waiting !== undefined) {
    const label = t(`shop.grade.${waiting.grade.id}`);
    return (
      <div class="shop-overlay" role="dialog" aria-modal="true" aria-labelledby="shop-wait-title">
        <div class="shop-overlay-box glass">
          <div class="ring"><GradeBadge grade={waiting.grade.id} size={48} /></div>
          <h2 id="shop-wait-title">{t('shop.waitingTitle')}</h2>
          <p>{t('shop.waitingItem', { g: label, p: priceText(waiting.upgradePrice, currency, bcp47) })}</p>
          <p class="muted small" role="status">{t('shop.waitingHint')}</p>
          <button type="button" ref={button} onClick={onCancel}>{t('shop.cancel')}</button>
          <small class="muted">{t('shop.cancelHint')}</small>
        </div>
      </div>
    );
  }
  if (done !== undefined) {
    return (
      <div class="shop-overlay ok" role="dialog" aria-modal="true" aria-labelledby="shop-done-title">
        <div class="shop-overlay-box glass">
          <div class="ring done">
            <GradeBadge grade={done.grade.id} size={48} />
            <Check class="big-tick" size={28} aria-hidden="true" />
          </div>
          <h2 id="shop-done-title">{t('shop.deliveredTitle')}</h2>
          <p role="status">{t('shop.deliveredLead', { g: t(`shop.grade.${done.grade.id}`) })}</p>
          <button type="button" class="primary" ref={button} onClick={onClose}>{t('shop.close')}</button>
        </div>
      </div>
    );
  }
  return null;
}
