import { test as base, expect, type Page } from '@playwright/test';
import { readCommandTable } from '../testing/commandTable';
import { freshAnswers, player } from '../testing/answers';
import { installFakeHost, type Answer, type FakeHostControl } from '../testing/fakeHost';
import { acceptedRecord, hashes } from '../testing/legalRecord';

export { expect, freshAnswers, hashes, player };
export const commands = readCommandTable();

// A player past the gates: documents accepted, the question answered.
export const returningAnswers: Record<string, Answer | Answer[]> = {
  ...freshAnswers,
  legal_status: { value: acceptedRecord('en') },
  telemetry_settings: { value: { telemetry: true, install_id: 'i', asked: true, scope: '' } },
};

// Loads every face of the page's fonts: a face that arrives after a test has measured a box
// or a scroll moves what it measured.
async function loadFonts(page: Page) {
  await page.evaluate(async () => {
    const faces: FontFace[] = [];
    document.fonts.forEach((face) => faces.push(face));
    await Promise.all(faces.map((face) => face.load()));
  });
}

export async function openLauncher(page: Page, answers: Record<string, Answer | Answer[]>, languages = ['en-US']) {
  await page.addInitScript((list) => {
    Object.defineProperty(navigator, 'languages', { get: () => list });
  }, languages);
  await page.addInitScript(installFakeHost, { commands, answers });
  await page.goto('/');
  await loadFonts(page);
}

export const host = {
  calls: (page: Page) => page.evaluate(() => window.__fakeHost?.calls ?? []),
  violations: (page: Page) => page.evaluate(() => window.__fakeHost?.violations ?? []),
  emit: (page: Page, event: string, payload: unknown) =>
    page.evaluate(([name, value]) => { window.__fakeHost?.emit(name, value); }, [event, payload] as const),
  settle: (page: Page, name: string, answer: Answer) =>
    page.evaluate(([command, value]) => window.__fakeHost?.settle(command, value) ?? false, [name, answer] as const),
};

// Lets the test say whether the page is visible (a hidden or minimized window); call before
// the page opens.
export async function controlVisibility(page: Page) {
  await page.addInitScript(() => {
    let state: DocumentVisibilityState = 'visible';
    Object.defineProperty(document, 'visibilityState', { get: () => state, configurable: true });
    (window as unknown as { setVisibility: (next: DocumentVisibilityState) => void }).setVisibility = (next) => { state = next; };
  });
  return (state: DocumentVisibilityState) =>
    page.evaluate((next) => { (window as unknown as { setVisibility: (value: DocumentVisibilityState) => void }).setVisibility(next); }, state);
}

export type { FakeHostControl };

// Every test ends with no call the core's table would refuse.
export const test = base.extend<{ page: Page }>({
  page: async ({ page }, use) => {
    await use(page);
    expect(await host.violations(page)).toEqual([]);
  },
});

// A tool window with no game linked: the launcher holds no message and runs no game.
export const toolAnswers: Record<string, Answer | Answer[]> = {
  bridge_state: { value: null },
  game_launched: { value: false },
  window_pinned: { value: false },
  set_window_pinned: { value: null },
  open_main_window: { value: null },
  bridge_send: { value: true },
};

export async function openTool(page: Page, view: 'chat' | 'optimization', answers: Record<string, Answer | Answer[]> = {}, languages = ['en-US']) {
  await page.addInitScript((list) => {
    Object.defineProperty(navigator, 'languages', { get: () => list });
  }, languages);
  await page.addInitScript(installFakeHost, { commands, answers: { ...toolAnswers, ...answers } });
  await page.goto(`/?view=${view}`);
  await loadFonts(page);
}

export const callsOf = async (page: Page, name: string) =>
  (await host.calls(page)).filter((call) => call.name === name).map((call) => call.args);
