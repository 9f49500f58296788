import type { ComponentChildren } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { useI18n } from '../i18n';
import { useModalDialog } from './useModalDialog';

interface Props {
  title: string;
  body: ComponentChildren;
  confirm: string;
  danger?: boolean;
  // The acknowledgement the player must tick before confirming.
  ack?: string;
  onConfirm: () => void;
  onClose: () => void;
}

// A native modal confirmation. Cancel takes the keyboard first; Escape cancels; the focus
// goes back where it was when the dialog goes away.
export function ConfirmDialog({ title, body, confirm, danger = false, ack, onConfirm, onClose }: Props) {
  const { t } = useI18n();
  const dialog = useRef<HTMLDialogElement>(null);
  const cancel = useRef<HTMLButtonElement>(null);
  const [acked, setAcked] = useState(false);

  useModalDialog(dialog, cancel);

  return (
    <dialog class="confirm glass" ref={dialog} aria-labelledby="confirm-title"
      onCancel={(event) => { event.preventDefault(); onClose(); }}>
      <h2 id="confirm-title">{title}</h2>
      <div class="confirm-body">{body}</div>
      {ack !== undefined && (
        <label class="confirm-ack">
          <input type="checkbox" checked={acked} onChange={(event) => { setAcked(event.currentTarget.checked); }} />
          <span>{ack}</span>
        </label>
      )}
      <div class="row end">
        <button type="button" ref={cancel} onClick={onClose}>
          {t('set.cancel')}
        </button>
        <button type="button" class={danger ? 'danger' : 'primary'} disabled={ack !== undefined && !acked}
          onClick={() => { onConfirm(); onClose(); }}>
          {confirm}
        </button>
      </div>
    </dialog>
  );
}
