import type { ComponentChildren, RefObject } from 'preact';
import { useRef } from 'preact/hooks';
import { useModalDialog } from './useModalDialog';

interface Props {
  // Classes of the overlay (`legal`, plus its own).
  class: string;
  labelledBy: string;
  // Takes the keyboard when the overlay opens.
  first: RefObject<HTMLElement>;
  // Escape calls it, as the overlay's close button does.
  onClose: () => void;
  children: ComponentChildren;
}

// The legal documents' overlay as a native modal dialog: the page behind is out of reach of
// the pointer and the keyboard, Escape closes it, and the focus goes back where it was.
export function ModalOverlay({ class: classes, labelledBy, first, onClose, children }: Props) {
  const dialog = useRef<HTMLDialogElement>(null);
  useModalDialog(dialog, first);
  // A search field would take Escape for itself (to clear its text): the overlay takes it
  // first. An overlay opened inside this one has claimed it already.
  const onKey = (event: KeyboardEvent) => {
    if (event.key !== 'Escape' || event.defaultPrevented) return;
    event.preventDefault();
    onClose();
  };
  return (
    <dialog class={classes} ref={dialog} aria-labelledby={labelledBy} onKeyDown={onKey}
      onCancel={(event) => { event.preventDefault(); onClose(); }}>
      {children}
    </dialog>
  );
}
