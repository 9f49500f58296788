import { describe, expect, it } from 'vitest';
import type { HardwareInfo, LegalRecord } from '../commands';
import { legalVersion } from '../legal/documents';
import { gibFigure, legalUpToDate, maxRam, screenOf, updateAvailable } from './derived';
import { installPercent, RunningMaximum, stageOf } from './progress';
import { initialState, type LauncherState } from './store';

describe('installPercent', () => {
  it.each([
    ['Version Minecraft', 0, 1, 0],
    ['Java', 50, 100, 9],
    ['Minecraft : bibliothèques', 12, 12, 27],
    ['Minecraft : ressources', 0, 500, 27],
    ['Minecraft : ressources', 250, 500, 44],
    ['NeoForge', 0, 1, 65],
    ['NeoForge', 1, 1, 65],
    ['mods/lithium.jar', 1, 4, 78],
    ['', 40, 40, 99],
    ['Java', 5, 0, 2],
  ])('%j %d/%d → %d', (file, done, total, percent) => {
    expect(installPercent({ file, done, total })).toBe(percent);
  });

  it('names the stage of each label, the pack for any other', () => {
    expect(['Java', 'NeoForge', 'config/x.toml', ''].map(stageOf)).toEqual(['stage.java', 'stage.neoforge', 'stage.pack', 'stage.pack']);
  });

  it('never moves the bar back within a run, and starts again at 0', () => {
    const max = new RunningMaximum();
    expect([40, 30, 55, 10].map((percent) => max.offer(percent))).toEqual([40, 40, 55, 55]);
    max.reset();
    expect(max.offer(3)).toBe(3);
  });
});

describe('maxRam', () => {
  const profile = (total: number): HardwareInfo => ({ total_ram_mb: total, available_ram_mb: total, cpu_cores: 8, cpu_brand: '', tier: 'high' });
  it.each([
    [16384, 8192, 10240],
    [6144, 4096, 4096],
    [3072, 2048, 2048],
    [32768, 10240, 12288],
  ])('total %d, recommended %d → %d', (total, recommended, top) => {
    expect(maxRam({ profile: profile(total), recommendedRam: recommended })).toBe(top);
  });

  it('is 12288 without a profile or with a total that is not a number', () => {
    expect(maxRam({ profile: null, recommendedRam: 8192 })).toBe(12288);
    expect(maxRam({ profile: { ...profile(0), total_ram_mb: 'beaucoup' as unknown as number }, recommendedRam: 8192 })).toBe(12288);
  });

  it('sets no bound from a recommendation that is not a number', () => {
    expect(maxRam({ profile: profile(16384), recommendedRam: Number.NaN })).toBe(14336);
  });
});

// One figure, one format, on every page.
describe('memory figures', () => {
  it.each([
    [16384, 'en-US', '16.0'],
    [24064, 'en-US', '23.5'],
    [6000, 'fr-FR', '5,9'],
    [0, 'en-US', '0.0'],
    [Number.NaN, 'en-US', null],
    ['8192', 'en-US', null],
    [undefined, 'en-US', null],
  ])('%j MiB in %s reads %j', (mb, bcp47, text) => {
    expect(gibFigure(mb, bcp47)).toBe(text);
  });
});

describe('legal gate', () => {
  const hashes = { fr: { eula: 'f1', cgu: 'f2', privacy: 'f3', rules: 'f4' }, en: { eula: 'e1', cgu: 'e2', privacy: 'e3', rules: 'e4' } };
  const record = (language: string, sums: string[], version = legalVersion): LegalRecord => ({
    version,
    accepted_at: 1,
    install_id: 'x',
    language,
    documents: ['eula', 'cgu', 'privacy', 'rules'].map((id, i) => ({ id, sha256: sums[i] ?? '', accepted_at: 1 })),
  });

  it.each([
    ['English record with English fingerprints', record('en', ['e1', 'e2', 'e3', 'e4']), true],
    ['French record with French fingerprints', record('fr', ['f1', 'f2', 'f3', 'f4']), true],
    ['one French document changed', record('fr', ['f1', 'f2', 'old', 'f4']), false],
    ['German record, compared with French', record('de', ['f1', 'f2', 'f3', 'f4']), true],
    ['German record with English fingerprints', record('de', ['e1', 'e2', 'e3', 'e4']), false],
    ['older set version', record('fr', ['f1', 'f2', 'f3', 'f4'], '2025-01-01.1'), false],
    ['one document missing', { ...record('en', ['e1', 'e2', 'e3', 'e4']), documents: record('en', ['e1', 'e2', 'e3']).documents.slice(0, 3) }, false],
    ['no record', null, false],
  ] as const)('%s → %s', (_, legalRecord, upToDate) => {
    expect(legalUpToDate({ legalRecord, documentHashes: hashes })).toBe(upToDate);
  });

  it('never passes without fingerprints', () => {
    expect(legalUpToDate({ legalRecord: record('en', ['e1', 'e2', 'e3', 'e4']), documentHashes: {} })).toBe(false);
  });
});

describe('gates', () => {
  const accepted: Partial<LauncherState> = {
    booting: false,
    legalRecord: {
      version: legalVersion,
      accepted_at: 1,
      install_id: 'x',
      language: 'en',
      documents: [{ id: 'eula', sha256: 'a', accepted_at: 1 }, { id: 'cgu', sha256: 'b', accepted_at: 1 },
        { id: 'privacy', sha256: 'c', accepted_at: 1 }, { id: 'rules', sha256: 'd', accepted_at: 1 }],
    },
    documentHashes: { en: { eula: 'a', cgu: 'b', privacy: 'c', rules: 'd' } },
  };
  it.each([
    ['booting', {}, 'boot'],
    ['legal status not loaded', { booting: false, documentHashes: {} }, 'legal'],
    ['no acceptance yet', { booting: false, legalRecord: null, documentHashes: {} }, 'legal'],
    ['accepted, consent not answered, signing in', { ...accepted, asked: false, signingIn: true }, 'login'],
    ['accepted, consent not answered', { ...accepted, asked: false }, 'consent'],
    ['accepted, consent answer not loaded', { ...accepted, asked: undefined }, 'main'],
    ['accepted and answered', { ...accepted, asked: true }, 'main'],
    ['booting even when accepted', { ...accepted, booting: true, asked: false }, 'boot'],
  ] as const)('%s → %s', (_, patch, screen) => {
    expect(screenOf({ ...initialState, ...patch })).toBe(screen);
  });

  it('offers the update whenever the newest listed version differs, older ones included', () => {
    const installed = { root: '/g', version: '7.2.0', complete: true };
    expect(updateAvailable({ installed, installing: false, latestVersion: '7.1.0' })).toBe(true);
    expect(updateAvailable({ installed, installing: false, latestVersion: '7.2.0' })).toBe(false);
    expect(updateAvailable({ installed, installing: true, latestVersion: '7.3.0' })).toBe(false);
    expect(updateAvailable({ installed: { ...installed, complete: false }, installing: false, latestVersion: '7.3.0' })).toBe(false);
  });
});
