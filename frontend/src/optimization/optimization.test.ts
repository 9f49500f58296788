import { describe, expect, it } from 'vitest';
import {
  adjustmentLines,
  choose,
  cleanCpuName,
  cleanGpuName,
  nextHistory,
  noLocalChoice,
  offersTier,
  ramGb,
  reconcile,
  shownValues,
  sparkline,
} from './optimization';

const measured = (fps: number) => ({ measured: true, fps });

describe('frame-rate history', () => {
  it('keeps the 60 newest measured samples and empties on an unlinked game', () => {
    let history: number[] = [];
    for (let fps = 1; fps <= 61; fps += 1) history = nextHistory(history, measured(fps));
    expect(history).toHaveLength(60);
    expect([history[0], history[59]]).toEqual([2, 61]);
    expect(nextHistory(history, { measured: false, fps: 999 })).toBe(history);
    expect(nextHistory(history, null)).toEqual([]);
  });
});

describe('frame-rate curve', () => {
  it('draws the target line alone for one sample', () => {
    expect(sparkline([60], 60)).toEqual({ points: null, targetY: 44 - (60 / 75) * 42 });
  });

  it('ends the newest sample at the right edge', () => {
    // top = 75 (1.25 × 60): 60 is at 44 − 0.8 × 42 = 10.4, 30 at 27.2.
    expect(sparkline([30, 60], 60).points).toBe('157.3,27.2 160.0,10.4');
  });

  it('spans the whole width with a full history', () => {
    const points = sparkline(Array.from({ length: 60 }, () => 50), 60).points?.split(' ') ?? [];
    expect([points[0], points[59]]).toEqual(['0.0,16.0', '160.0,16.0']);
  });

  it('raises the scale to a sample above 1.25 × target', () => {
    const { points, targetY } = sparkline([200, 100], 60);
    expect(points).toBe('157.3,2.0 160.0,23.0');
    expect(targetY).toBeCloseTo(44 - 0.3 * 42);
  });
});

describe('local choice', () => {
  const picked = choose(noLocalChoice, 'choice', 'HIGH', 10_000);
  const game = (choice: string) => ({ choice, shaders: true });

  it.each([
    ['a stale message within 4 s keeps the pick', 14_000, 'MEDIUM', 'HIGH'],
    ['the first message after 4 s shows the game', 14_001, 'MEDIUM', 'MEDIUM'],
    ['the game agreeing ends the pick', 10_500, 'HIGH', 'HIGH'],
  ])('%s', (_case, now, reported, shown) => {
    const after = reconcile(picked, game(reported), now);
    expect(shownValues(after, game(reported)).choice).toBe(shown);
  });

  it('drops only the values the game now reports, keeping the change time', () => {
    const two = choose(picked, 'shaders', false, 11_000);
    const after = reconcile(two, { choice: 'HIGH', shaders: true }, 12_000);
    expect(after).toEqual({ at: 11_000, values: { shaders: false } });
    expect(reconcile(after, { choice: 'HIGH', shaders: true }, 15_001)).toEqual(noLocalChoice);
  });
});

describe('part names', () => {
  it.each([
    ['AMD Ryzen 7 5800X 8-Core Processor', 'AMD Ryzen 7 5800X'],
    ['Intel(R) Core(TM) i7-9700K CPU @ 3.60GHz', 'Intel Core i7-9700K'],
    ['  Processor  ', '  Processor  '],
  ])('processor %s reads %s', (reported, shown) => {
    expect(cleanCpuName(reported)).toBe(shown);
  });

  it.each([
    ['NVIDIA GeForce RTX 3070', 'RTX 3070'],
    ['Intel(R) UHD Graphics 630', 'UHD Graphics 630'],
    ['AMD Radeon(TM) RX 6600', 'RX 6600'],
    ['NVIDIA GeForce ', 'NVIDIA GeForce '],
  ])('graphics card %s reads %s', (reported, shown) => {
    expect(cleanGpuName(reported)).toBe(shown);
  });

  it('rounds memory to whole gigabytes, halves upwards', () => {
    expect([ramGb(16000), ramGb(1536), ramGb(1535)]).toEqual([16, 2, 1]);
  });
});

describe('automatic adjustment', () => {
  it.each([
    [{ level: 2, maxLevel: 12, steps: ['RD_4', 'DH_OFF'], bottleneck: 'gpu' }, [
      { key: 'live.autoSome', params: { n: 2, max: 12 }, texts: { step: 'step.DH_OFF' } },
      { key: 'live.limit', texts: { what: 'limit.gpu' } },
    ]],
    [{ level: 1, maxLevel: 12, steps: ['SHADERS_OFF'], bottleneck: 'unknown', gpuTemp: 81 }, [
      { key: 'live.autoOne', params: { n: 1, max: 12 }, texts: { step: 'step.SHADERS_OFF' } },
      { key: 'live.temp', params: { n: 81 } },
    ]],
    [{ level: 0, maxLevel: 12, steps: ['RD_4'], bottleneck: 'cpu', situation: 'stream_obs' }, [
      { key: 'live.autoNone' },
      { key: 'live.stream' },
    ]],
    [{ level: 3 }, [{ key: 'live.autoNone' }, { key: 'live.limit', texts: { what: 'limit.' } }]],
  ])('%j', (message, lines) => {
    expect(adjustmentLines(message)).toEqual(lines);
  });

  it.each([[undefined, false], [null, false], [false, false], [0, false], ['', false], ['HIGH', true], [1, true], [{}, true]])(
    'tier %j offers the choice: %s',
    (tier, offered) => {
      expect(offersTier(tier)).toBe(offered);
    },
  );
});
