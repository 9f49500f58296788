import { afterEach, describe, expect, it } from 'vitest';
import { freshAnswers } from '../../testing/answers';
import { installFakeHost, removeFakeHost, type Answer } from '../../testing/fakeHost';
import { readCommandTable } from '../../testing/commandTable';
import { createActions } from './actions';
import { createStore, initialState } from './store';

const commands = readCommandTable();
const offer = { id: 7, version: '1.3.0' };

function host(answers: Record<string, Answer | Answer[]>) {
  installFakeHost({ commands, answers: { ...freshAnswers, ...answers } });
  const control = window.__fakeHost;
  if (control === undefined) throw new Error('no fake host');
  return control;
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('launcher update', () => {
  afterEach(() => {
    removeFakeHost();
  });

  it('installs the kept release by its id, shows the share received, then restarts', async () => {
    const control = host({ 'plugin:updater|download_and_install': { pending: true } });
    const store = createStore({ ...initialState, pendingUpdate: offer });
    const run = createActions(store).startUpdate();
    await flush();
    const call = control.calls.find((c) => c.name === 'plugin:updater|download_and_install');
    expect(call?.args).toMatchObject({ id: 7 });
    const channel = String(call?.args.onEvent);
    expect(store.get()).toMatchObject({ updating: true, updatePct: null });
    control.emit(channel, { event: 'Started', data: { contentLength: 400 } });
    control.emit(channel, { event: 'Progress', data: { chunkLength: 100 } });
    control.emit(channel, { event: 'Progress', data: { chunkLength: 150 } });
    expect(store.get().updatePct).toBe(63);
    control.settle('plugin:updater|download_and_install', { value: null });
    await run;
    expect(control.calls.map((c) => c.name)).toContain('plugin:process|restart');
    expect(control.listening(channel)).toBe(0);
    expect(store.get()).toMatchObject({ updating: true, errorText: '' });
  });

  it('shows a failed install and lets the player try again', async () => {
    host({ 'plugin:updater|download_and_install': { error: 'mise à jour refusée : signature invalide' } });
    const store = createStore({ ...initialState, pendingUpdate: offer });
    await createActions(store).startUpdate();
    expect(store.get()).toMatchObject({
      updating: false,
      updateFailure: 'mise à jour refusée : signature invalide',
    });
  });
});
