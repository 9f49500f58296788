import { test as base, expect, type Page } from '@playwright/test';
import { readCommandTable } from '../testing/commandTable';
import { installFakeHost, type Answer, type FakeHostControl } from '../testing/fakeHost';
import { computeDocumentHashes } from '../src/legal/documentHash';
import { legalVersion } from '../src/legal/documents';

export { expect };
export const commands = readCommandTable();
export const hashes = await computeDocumentHashes();
export const player = { name: 'Alex', uuid: '00000000-0000-0000-0000-000000000001' };

export function acceptedRecord(language: 'fr' | 'en') {
  const own = hashes[language] ?? {};
  return {
    version: legalVersion,
    accepted_at: 1_790_000_000,
    install_id: '0123456789abcdef0123456789abcdef',
    language,
    documents: Object.entries(own).map(([id, sha256]) => ({ id, sha256, accepted_at: 1_790_000_000 })),
  };
}

// A new player on a fresh machine; every other command fails as one not built yet does.
export const freshAnswers: Record<string, Answer | Answer[]> = {
  legal_status: { value: null },
  default_install_dir: { value: '/home/alex/.local/share/Orvane Valtrek' },
  system_profile: { value: { total_ram_mb: 16384, available_ram_mb: 9000, cpu_cores: 8, cpu_brand: 'Test CPU', tier: 'high' } },
  recommended_ram: { value: 8192 },
  login_restore: { value: null },
  telemetry_settings: { value: { telemetry: false, install_id: 'i', asked: false, scope: '' } },
  telemetry_start: { value: null },
  list_versions: { value: [{ version: '7.2.0', date: '2026-10-20', notes: '' }] },
  install_status: { value: null },
  desktop_settings: { value: { close_to_tray: false, notifications: true, social: false, monitor: null, opening_simple: false } },
  take_support_request: { value: null },
  set_ui_lang: { value: null },
  'plugin:updater|check': { value: null },
};

// A player past the gates: documents accepted, the question answered.
export const returningAnswers: Record<string, Answer | Answer[]> = {
  ...freshAnswers,
  legal_status: { value: acceptedRecord('en') },
  telemetry_settings: { value: { telemetry: true, install_id: 'i', asked: true, scope: '' } },
};

export async function openLauncher(page: Page, answers: Record<string, Answer | Answer[]>, languages = ['en-US']) {
  await page.addInitScript((list) => {
    Object.defineProperty(navigator, 'languages', { get: () => list });
  }, languages);
  await page.addInitScript(installFakeHost, { commands, answers });
  await page.goto('/');
}

export const host = {
  calls: (page: Page) => page.evaluate(() => window.__fakeHost?.calls ?? []),
  violations: (page: Page) => page.evaluate(() => window.__fakeHost?.violations ?? []),
  emit: (page: Page, event: string, payload: unknown) =>
    page.evaluate(([name, value]) => { window.__fakeHost?.emit(name, value); }, [event, payload] as const),
  settle: (page: Page, name: string, answer: Answer) =>
    page.evaluate(([command, value]) => window.__fakeHost?.settle(command, value) ?? false, [name, answer] as const),
};

export type { FakeHostControl };

// Every test ends with no call the core's table would refuse.
export const test = base.extend<{ page: Page }>({
  page: async ({ page }, use) => {
    await use(page);
    expect(await host.violations(page)).toEqual([]);
  },
});
