// The optimize page's rules that do not need the page: memory figures, the class shown and
// the rules of a preview, all read defensively (the profile and the plan come from outside).
import type { HardwareTier } from '../../commands';

const tiers: readonly string[] = ['low', 'medium', 'high'];

const isTier = (value: unknown): value is HardwareTier => typeof value === 'string' && tiers.includes(value);

const field = (record: unknown, name: string): unknown =>
  record !== null && typeof record === 'object' ? (record as Record<string, unknown>)[name] : undefined;

// The class the page shows: the preview's, else the measured one, else none.
export function shownTier(plan: unknown, profile: unknown): HardwareTier | null {
  const planned = field(plan, 'tier');
  if (isTier(planned)) return planned;
  const measured = field(profile, 'tier');
  return isTier(measured) ? measured : null;
}

export interface ShownRule {
  key: string;
  reason: string;
}

// The preview's rules that carry a reason, in the core's order; a list that is missing or
// not one reads as empty.
export function shownRules(plan: unknown): ShownRule[] {
  const applied = field(plan, 'applied');
  if (!Array.isArray(applied)) return [];
  const rules: ShownRule[] = [];
  applied.forEach((rule: unknown, index) => {
    const reason = field(rule, 'reason');
    const id = field(rule, 'id');
    if (typeof reason === 'string') rules.push({ key: `${String(index)}:${typeof id === 'string' ? id : ''}`, reason });
  });
  return rules;
}

// The processor's name without surrounding spaces; empty when there is none.
export function cpuBrand(profile: unknown): string {
  const brand = field(profile, 'cpu_brand');
  return typeof brand === 'string' ? brand.trim() : '';
}

// A whole figure of the profile (cores), null when missing.
export function profileFigure(profile: unknown, name: string): number | null {
  const value = field(profile, name);
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}
