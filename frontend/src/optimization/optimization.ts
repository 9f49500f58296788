// The rules of the optimization window: frame-rate history and curve, the player's choice
// that wins for a few seconds, and the shown names of the computer's parts.
import { bool, defined, isObject, list, num, text } from '../tools/read';

// What the game streams on the `optimization` topic; every member is read only when shown.
export interface OptimizationMessage {
  measured?: boolean;
  fps?: number;
  target?: number;
  low?: number;
  cpu?: string;
  gpu?: string;
  ramMb?: number;
  inWorld?: boolean;
  enabled?: boolean;
  tier?: unknown;
  choice?: string;
  detected?: string;
  shaders?: boolean;
  farView?: boolean;
  render?: number;
  renderChosen?: number;
  level?: number;
  maxLevel?: number;
  steps?: string[];
  bottleneck?: string;
  situation?: string;
  gpuTemp?: number;
}

// The members the window reads, each of its own type; anything else reads as absent.
export function readOptimization(raw: unknown): OptimizationMessage | null {
  if (!isObject(raw)) return null;
  return defined<OptimizationMessage>({
    measured: bool(raw.measured),
    fps: num(raw.fps),
    target: num(raw.target),
    low: num(raw.low),
    cpu: text(raw.cpu),
    gpu: text(raw.gpu),
    ramMb: num(raw.ramMb),
    inWorld: bool(raw.inWorld),
    enabled: bool(raw.enabled),
    tier: raw.tier,
    choice: text(raw.choice),
    detected: text(raw.detected),
    shaders: bool(raw.shaders),
    farView: bool(raw.farView),
    render: num(raw.render),
    renderChosen: num(raw.renderChosen),
    level: num(raw.level),
    maxLevel: num(raw.maxLevel),
    steps: list(raw.steps).filter((step): step is string => typeof step === 'string'),
    bottleneck: text(raw.bottleneck),
    situation: text(raw.situation),
    gpuTemp: num(raw.gpuTemp),
  });
}

export const qualityChoices = ['AUTO', 'TOASTER', 'LOW', 'MEDIUM', 'HIGH', 'ULTRA'] as const;

export const historySize = 60;

// The history after one value of the topic: a fresh measurement is appended (the 60 newest
// kept), any other message leaves it, and an unlinked game empties it.
export function nextHistory(history: readonly number[], message: OptimizationMessage | null): number[] {
  if (message === null) return [];
  if (message.measured !== true || typeof message.fps !== 'number') return history as number[];
  return [...history.slice(-(historySize - 1)), message.fps];
}

// The player's last changes, shown in place of the game's values until the game agrees or
// 4 s have gone by.
export interface LocalValues {
  choice?: string;
  shaders?: boolean;
  farView?: boolean;
}
export type Setting = keyof LocalValues;
export interface LocalChoice {
  at: number;
  values: LocalValues;
}

export const noLocalChoice: LocalChoice = { at: 0, values: {} };
export const localChoiceMs = 4000;

export function choose<K extends Setting>(local: LocalChoice, name: K, value: NonNullable<LocalValues[K]>, now: number): LocalChoice {
  return { at: now, values: { ...local.values, [name]: value } };
}

// Runs when a message arrives: past 4 s every local value goes; before, those the game now
// reports go and the others stay.
export function reconcile(local: LocalChoice, message: OptimizationMessage, now: number): LocalChoice {
  if (now - local.at > localChoiceMs) return noLocalChoice;
  const values: LocalValues = {};
  for (const name of ['choice', 'shaders', 'farView'] as const) {
    const mine = local.values[name];
    if (mine !== undefined && mine !== message[name]) Object.assign(values, { [name]: mine });
  }
  return { at: local.at, values };
}

export function shownValues(local: LocalChoice, message: OptimizationMessage): LocalValues {
  const shown: LocalValues = {};
  const choice = local.values.choice ?? message.choice;
  const shaders = local.values.shaders ?? message.shaders;
  const farView = local.values.farView ?? message.farView;
  if (choice !== undefined) shown.choice = choice;
  if (shaders !== undefined) shown.shaders = shaders;
  if (farView !== undefined) shown.farView = farView;
  return shown;
}

const cpuNoise = /\(R\)|\(TM\)|CPU|\s+@.*$|\d+-Core Processor|Processor/gi;
const gpuMaker = /^(NVIDIA\s+GeForce|AMD\s+Radeon(\(TM\))?|Intel\(R\))\s+/i;

export function cleanCpuName(reported: string): string {
  const shown = reported.replace(cpuNoise, '').replace(/\s+/g, ' ').trim();
  return shown === '' ? reported : shown;
}

export function cleanGpuName(reported: string): string {
  const shown = reported.replace(gpuMaker, '').trim();
  return shown === '' ? reported : shown;
}

// Half a gigabyte and more counts as a whole one.
export const ramGb = (ramMb: number): number => Math.round(ramMb / 1024);

// The curve in a 160 × 46 box: the newest sample at the right edge, the scale topped by the
// highest of 1.25 × target and every sample.
export const sparkWidth = 160;
export const sparkHeight = 46;

export interface Sparkline {
  points: string | null;
  targetY: number;
}

export function sparkline(history: readonly number[], target: number): Sparkline {
  const top = Math.max(target * 1.25, ...history, 1);
  const y = (value: number) => 44 - (Math.min(value, top) / top) * 42;
  const step = sparkWidth / (historySize - 1);
  const left = sparkWidth - (history.length - 1) * step;
  const points =
    history.length < 2 ? null : history.map((value, i) => `${(left + i * step).toFixed(1)},${y(value).toFixed(1)}`).join(' ');
  return { points, targetY: y(target) };
}

// Any value but absent, null, false, 0 or empty text offers the quality choice.
export const offersTier = (tier: unknown): boolean => tier !== undefined && tier !== null && tier !== false && tier !== 0 && tier !== '';

// A catalogue text with its parameters; those of `texts` are catalogue keys themselves.
export interface Line {
  key: string;
  params?: Record<string, unknown>;
  texts?: Record<string, string>;
}

// The lines of the automatic-adjustment callout.
export function adjustmentLines(message: OptimizationMessage): Line[] {
  const level = message.level ?? 0;
  const steps = message.steps ?? [];
  const lines: Line[] = [];
  const last = steps[steps.length - 1];
  if (level === 0 || last === undefined) lines.push({ key: 'live.autoNone' });
  else
    lines.push({
      key: level === 1 ? 'live.autoOne' : 'live.autoSome',
      params: { n: level, max: message.maxLevel ?? 0 },
      texts: { step: `step.${last}` },
    });
  if (level > 0 && message.bottleneck !== 'unknown') lines.push({ key: 'live.limit', texts: { what: `limit.${message.bottleneck ?? ''}` } });
  if (typeof message.situation === 'string' && message.situation.startsWith('stream')) lines.push({ key: 'live.stream' });
  if (typeof message.gpuTemp === 'number') lines.push({ key: 'live.temp', params: { n: message.gpuTemp } });
  return lines;
}
