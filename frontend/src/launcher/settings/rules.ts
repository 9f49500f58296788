// The settings page's rules that do not need the page: sizes, move progress, monitors, the
// texts of an optional mod and the acceptance date of a legal document.
import type { LegalRecord } from '../../commands';
import type { Monitor, OptionalMod } from '../../pageCommands';

const gibibyte = 1024 * 1024 * 1024;

// Bytes as GiB with one decimal in the page's number format; null (unknown) as "?".
export function gibText(bytes: number | null, bcp47: string): string {
  if (bytes === null || !Number.isFinite(bytes)) return '?';
  return (bytes / gibibyte).toLocaleString(bcp47, { minimumFractionDigits: 1, maximumFractionDigits: 1 });
}

// The whole percentage of a copy, never above 100; nothing to copy counts as done.
export function movePercent({ done, total }: { done: number; total: number }): number {
  if (!(total > 0)) return 100;
  return Math.max(0, Math.min(100, Math.floor((done / total) * 100)));
}

export const monitorValue = (monitor: Pick<Monitor, 'x' | 'y'>) => `${String(monitor.x)},${String(monitor.y)}`;

// The option shown for the stored position: the monitor at it, else the primary entry ("").
export function selectedMonitor(monitors: readonly Monitor[], stored: readonly [number, number] | null): string {
  if (stored === null) return '';
  const found = monitors.find((monitor) => monitor.x === stored[0] && monitor.y === stored[1]);
  return found === undefined ? '' : monitorValue(found);
}

// The position stored for a choice of the selection: null for the primary entry.
export function monitorChoice(monitors: readonly Monitor[], value: string): [number, number] | null {
  const found = monitors.find((monitor) => monitorValue(monitor) === value);
  return found === undefined ? null : [found.x, found.y];
}

// A mod's name and description in the page language, else English, else French, else its id.
export function modTexts(mod: OptionalMod, lang: string): { name: string; description: string } {
  const texts: unknown = mod.texts;
  if (texts !== null && typeof texts === 'object') {
    for (const code of [lang, 'en', 'fr']) {
      const entry: unknown = Object.prototype.hasOwnProperty.call(texts, code) ? (texts as Record<string, unknown>)[code] : undefined;
      if (entry !== null && typeof entry === 'object') {
        const { name, description } = entry as { name?: unknown; description?: unknown };
        return { name: typeof name === 'string' ? name : mod.id, description: typeof description === 'string' ? description : '' };
      }
    }
  }
  return { name: mod.id, description: '' };
}

// When a document was accepted: its own time, else the record's, as a date and a time.
export function acceptedAt(record: LegalRecord, id: string, bcp47: string): { date: string; time: string } {
  const own = record.documents.find((doc) => doc.id === id)?.accepted_at;
  const when = new Date((own ?? record.accepted_at) * 1000);
  return {
    date: when.toLocaleDateString(bcp47, { day: 'numeric', month: 'long', year: 'numeric' }),
    time: when.toLocaleTimeString(bcp47, { hour: '2-digit', minute: '2-digit' }),
  };
}
