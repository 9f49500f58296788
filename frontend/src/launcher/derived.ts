import { documentsFor, legalDocuments, legalVersion } from '../legal/documents';
import type { LauncherState } from './store';

type Has<K extends keyof LauncherState> = Pick<LauncherState, K>;

const hasDocuments = (lang: string) => Object.prototype.hasOwnProperty.call(legalDocuments, lang);

// The language the stored acceptance is checked in: its own when the page has documents
// in it, else French.
export function legalLanguage(record: LauncherState['legalRecord']): string {
  return record !== null && record !== undefined && hasDocuments(record.language) ? record.language : 'fr';
}

// Every document of the record's language accepted with the fingerprint the page computes
// for it today; documents of the other language and extra entries do not count.
export function legalUpToDate({ legalRecord, documentHashes }: Has<'legalRecord' | 'documentHashes'>): boolean {
  if (legalRecord === null || legalRecord === undefined || documentHashes === undefined) return false;
  if (legalRecord.version !== legalVersion) return false;
  const lang = legalLanguage(legalRecord);
  const hashes = documentHashes[lang] ?? {};
  return documentsFor(lang).every((doc) => {
    const expected = hashes[doc.id];
    const entry = legalRecord.documents.find((accepted) => accepted.id === doc.id);
    return expected !== undefined && entry !== undefined && entry.sha256 === expected;
  });
}

export function installReady({ installed, installing }: Has<'installed' | 'installing'>): boolean {
  return installed !== null && installed.complete && !installing;
}

// Also true when the hub's newest version is older than the installed one: the update
// then asks for the newest and the core's refusal is shown.
export function updateAvailable(state: Has<'installed' | 'installing' | 'latestVersion'>): boolean {
  return installReady(state) && state.latestVersion !== null && state.latestVersion !== state.installed?.version;
}

export function playReady(state: Has<'installed' | 'installing' | 'latestVersion' | 'player'>): boolean {
  return installReady(state) && state.player !== null && !updateAvailable(state);
}

const isCount = (value: unknown): value is number => typeof value === 'number' && Number.isFinite(value);

// The top of every memory slider, in MiB. The profile comes from outside: without a total
// it is as if there were none, and a recommendation that is not a number sets no bound.
export function maxRam({ profile, recommendedRam }: Has<'profile' | 'recommendedRam'>): number {
  const total: unknown = profile?.total_ram_mb;
  if (!isCount(total)) return 12288;
  const recommended: unknown = recommendedRam;
  return Math.max(2048, isCount(recommended) ? Math.min(total - 2048, recommended + 2048) : total - 2048);
}

// A memory figure in MiB as GiB with one decimal in the page's number format, the same on
// every page; null when it is not a number.
export function gibFigure(mb: unknown, bcp47: string): string | null {
  if (!isCount(mb)) return null;
  return (mb / 1024).toLocaleString(bcp47, { minimumFractionDigits: 1, maximumFractionDigits: 1 });
}

export type Screen = 'boot' | 'legal' | 'login' | 'consent' | 'main';

// The first gate that holds decides the screen.
export function screenOf(state: LauncherState): Screen {
  if (state.booting) return 'boot';
  if (state.legalRecord === undefined || state.documentHashes === undefined || !legalUpToDate(state)) return 'legal';
  if (state.signingIn) return 'login';
  if (state.asked === false) return 'consent';
  return 'main';
}
