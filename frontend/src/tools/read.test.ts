import { describe, expect, it } from 'vitest';
import { readChat } from '../chat/chatTypes';
import { readOptimization } from '../optimization/optimization';

describe('reading the game messages', () => {
  it.each([null, 'chat', 42, [1]])('%j is no message', (raw) => {
    expect(readChat(raw)).toBeNull();
    expect(readOptimization(raw)).toBeNull();
  });

  it('drops chat members of the wrong type and entries without id or time', () => {
    const chat = readChat({
      available: true,
      self: 7,
      tabs: [
        { id: 1, kind: 'public', messages: [
          { id: 5, at: 1000, text: { html: '<b>' }, from: 'Lou', grade: { label: 'VIP', color: 3 }, badges: ['x', { label: 'Staff', color: 'red' }] },
          { id: 'six', at: 1000, text: 'x' },
          { id: 7, text: 'no time' },
          'junk',
        ] },
        { kind: 'dm' },
      ],
    });
    expect(chat).toEqual({
      available: true,
      tabs: [{ id: 1, kind: 'public', messages: [{ id: 5, at: 1000, type: 'TEXT', text: '', from: 'Lou', badges: [{ label: 'Staff', color: 'red' }] }] }],
    });
  });

  it('keeps optimization members of their own type only', () => {
    expect(readOptimization({ fps: '60', target: 60, cpu: 5, steps: ['RD_2', 3], tier: 'HIGH', measured: 1 })).toEqual({
      target: 60,
      steps: ['RD_2'],
      tier: 'HIGH',
    });
  });
});
