import { test as base, expect, type Page } from '@playwright/test';
import { readCommandTable } from '../testing/commandTable';
import { freshAnswers, player } from '../testing/answers';
import { installFakeHost, type Answer, type FakeHostControl } from '../testing/fakeHost';
import { computeDocumentHashes } from '../src/legal/documentHash';
import { legalVersion } from '../src/legal/documents';

export { expect, freshAnswers, player };
export const commands = readCommandTable();
export const hashes = await computeDocumentHashes();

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
