// The core's "install-progress" labels, each with its share of the one bar (the weights
// add up to 100) and the stage text shown above it. Any other label is the pack's.
export const stageWeights: readonly { label: string; weight: number; stage: string }[] = [
  { label: 'Version Minecraft', weight: 2, stage: 'stage.prepare' },
  { label: 'Java', weight: 13, stage: 'stage.java' },
  { label: 'Minecraft : bibliothèques', weight: 12, stage: 'stage.minecraft' },
  { label: 'Minecraft : ressources', weight: 33, stage: 'stage.assets' },
  { label: 'NeoForge', weight: 10, stage: 'stage.neoforge' },
  { label: '', weight: 30, stage: 'stage.pack' },
];

export interface InstallProgress {
  file: string;
  done: number;
  total: number;
}

function rowOf(file: string): number {
  const index = stageWeights.findIndex((row) => row.label === file);
  return index < 0 ? stageWeights.length - 1 : index;
}

export function stageOf(file: string): string {
  return stageWeights[rowOf(file)]?.stage ?? 'stage.pack';
}

// A whole percentage from 0 to 99: 100 is shown only once the command has answered.
export function installPercent({ file, done, total }: InstallProgress): number {
  const index = rowOf(file);
  const base = stageWeights.slice(0, index).reduce((sum, row) => sum + row.weight, 0);
  const row = stageWeights[index];
  const fraction = file === 'NeoForge' ? 0.5 : total > 0 ? done / total : 0;
  return Math.min(99, Math.round(base + (row?.weight ?? 0) * fraction));
}

// The bar's value for one run: never lower than what it has shown.
export class RunningMaximum {
  private value = 0;

  reset(): void {
    this.value = 0;
  }

  offer(percent: number): number {
    this.value = Math.max(this.value, percent);
    return this.value;
  }
}
