import type { RefObject } from 'preact';
import { useEffect } from 'preact/hooks';

// Opens `dialog` as a native modal once mounted and puts the keyboard on `first`; when the
// component goes, closes it and gives the focus back where it was.
export function useModalDialog(dialog: RefObject<HTMLDialogElement>, first: RefObject<HTMLElement>): void {
  useEffect(() => {
    const element = dialog.current;
    if (element === null) return;
    const before = document.activeElement;
    if (typeof element.showModal === 'function') element.showModal();
    else element.setAttribute('open', '');
    first.current?.focus();
    return () => {
      if (element.open) element.close();
      if (before instanceof HTMLElement) before.focus();
    };
  }, [dialog, first]);
}
