export type ViewName = 'launcher' | 'chat' | 'optimization';

// The root a window shows, from its address's `view` parameter (exact, case-sensitive);
// anything else is the launcher.
export function viewFromSearch(search: string): ViewName {
  const view = new URLSearchParams(search).get('view');
  return view === 'chat' || view === 'optimization' ? view : 'launcher';
}

// Whether a right click on `target` keeps the browser's menu: only inside text fields.
export function keepsContextMenu(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  return target.closest('input, textarea, [contenteditable="true"]') !== null;
}
