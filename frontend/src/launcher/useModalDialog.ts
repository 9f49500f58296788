import type { RefObject } from 'preact';
import { useEffect } from 'preact/hooks';

const focusableSelector = 'a[href], button, input, select, textarea, summary, [tabindex]';

// The elements of `dialog` that Tab reaches, in order; those of a dialog opened inside it
// belong to that one.
function tabStops(dialog: HTMLDialogElement): HTMLElement[] {
  return [...dialog.querySelectorAll<HTMLElement>(focusableSelector)].filter(
    (el) => el.tabIndex >= 0 && !el.matches(':disabled') && el.closest('dialog') === dialog && el.getClientRects().length > 0,
  );
}

// Tab and Shift+Tab go round the dialog's own elements: the web view would otherwise let the
// keyboard leave the page (or the window) past the last one.
function cycleTab(dialog: HTMLDialogElement, event: KeyboardEvent): void {
  if (event.key !== 'Tab' || event.defaultPrevented) return;
  if (event.target instanceof Element && event.target.closest('dialog') !== dialog) return;
  const stops = tabStops(dialog);
  const first = stops[0];
  const last = stops[stops.length - 1];
  if (first === undefined || last === undefined) return;
  const active = document.activeElement;
  const at = stops.indexOf(active as HTMLElement);
  const outside = at === -1 && !dialog.contains(active);
  if (event.shiftKey && (at === 0 || outside)) {
    event.preventDefault();
    last.focus();
  } else if (!event.shiftKey && (at === stops.length - 1 || outside)) {
    event.preventDefault();
    first.focus();
  }
}

// Opens `dialog` as a native modal once mounted and puts the keyboard on `first`; Tab stays
// inside it. When the component goes, closes it and gives the focus back where it was.
export function useModalDialog(dialog: RefObject<HTMLDialogElement>, first: RefObject<HTMLElement>): void {
  useEffect(() => {
    const element = dialog.current;
    if (element === null) return;
    const before = document.activeElement;
    // A dialog already open under this one is out of reach until this one goes: not every
    // engine makes it inert by itself.
    const under = [...document.querySelectorAll<HTMLDialogElement>('dialog[open]')].filter((other) => other !== element && !other.inert);
    for (const other of under) other.inert = true;
    if (typeof element.showModal === 'function') element.showModal();
    else element.setAttribute('open', '');
    first.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      cycleTab(element, event);
    };
    element.addEventListener('keydown', onKey);
    return () => {
      element.removeEventListener('keydown', onKey);
      if (element.open) element.close();
      for (const other of under) other.inert = false;
      if (before instanceof HTMLElement) before.focus();
    };
  }, [dialog, first]);
}
