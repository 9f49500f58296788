// Positions shared in the chat: the two written forms, the map tile's keys, and where the
// player stands from the place.

export interface Position {
  dim: string;
  x: number;
  y: number;
  z: number;
}

export interface Place extends Position {
  // A named place (📌 or the bracket form) rather than a spot (📍).
  place: boolean;
}

const patternA = /^(📍|📌) X: (-?\d+), Y: (-?\d+), Z: (-?\d+) \(([a-z0-9_./:-]+)\)$/u;
const patternB = /^\[(?:name:"[^"]*", )?x:(-?\d+), y:(-?\d+), z:(-?\d+)(?:, dim:([a-z0-9_./:-]+))?\]$/;

// The dimension without its namespace (everything up to and including the first ":").
export function bareDim(dim: string): string {
  const colon = dim.indexOf(':');
  return colon < 0 ? dim : dim.slice(colon + 1);
}

function numbers(texts: (string | undefined)[]): [number, number, number] | null {
  const values = texts.map(Number);
  if (values.length !== 3 || !values.every(Number.isSafeInteger)) return null;
  return values as [number, number, number];
}

// The place a chat text shares, or null for ordinary text.
export function parsePlace(text: string): Place | null {
  const a = patternA.exec(text);
  if (a !== null) {
    const xyz = numbers([a[2], a[3], a[4]]);
    if (xyz === null) return null;
    return { dim: a[5] ?? '', x: xyz[0], y: xyz[1], z: xyz[2], place: a[1] === '📌' };
  }
  const b = patternB.exec(text.trim());
  if (b !== null) {
    const xyz = numbers([b[1], b[2], b[3]]);
    if (xyz === null) return null;
    return { dim: bareDim(b[4] ?? 'overworld'), x: xyz[0], y: xyz[1], z: xyz[2], place: true };
  }
  return null;
}

export const mapKey = ({ dim, x, z }: Position): string => `${dim}:${String(x)}:${String(z)}`;
export const positionKey = ({ dim, x, y, z }: Position): string => `${dim}:${String(x)}:${String(y)}:${String(z)}`;

export function dimensionKey(dim: string): string | null {
  if (dim.includes('nether')) return 'chat.dim.nether';
  if (dim.includes('end')) return 'chat.dim.end';
  if (dim === 'overworld') return 'chat.dim.overworld';
  return null;
}

const directions = ['e', 'se', 's', 'sw', 'w', 'nw', 'n', 'ne'] as const;

// The tile covers 240 × 120 blocks centred on the place.
export const tileWidth = 240;
export const tileHeight = 120;

export interface Whereabouts {
  distance: number;
  // From the player to the place.
  direction: (typeof directions)[number];
  // Percentages from the left and the top of the map area; null when not drawn.
  marker: { left: number; top: number } | null;
}

// Where the player stands from the place, when in the same dimension.
export function whereabouts(place: Position, me: Position | null): Whereabouts | null {
  if (me === null || me.dim !== bareDim(place.dim)) return null;
  const dx = me.x - place.x;
  const dz = me.z - place.z;
  const distance = Math.round(Math.sqrt(dx * dx + dz * dz));
  const index = (Math.round(Math.atan2(place.z - me.z, place.x - me.x) / (Math.PI / 4)) + 8) % 8;
  const onTile = Math.abs(dx) <= 116 && Math.abs(dz) <= 56 && distance >= 3;
  return {
    distance,
    direction: directions[index] ?? 'n',
    marker: onTile ? { left: 50 + (dx / tileWidth) * 100, top: 50 + (dz / tileHeight) * 100 } : null,
  };
}
