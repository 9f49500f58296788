// Draws the shop's pictures as SVG: a 64×64 badge per grade and a 640×160 profile banner per
// grade and style (carres, relief, eclat, trame), in the grade's colours. Deterministic.
//   node draw-shop.mjs <output folder>
import { writeFileSync } from 'node:fs';
import path from 'node:path';

const grades = {
  kestrum: { colour: '#c98a5a', name: '#f1c9a6', points: 4 },
  baldrune: { colour: '#9cc45a', name: '#d8f0a8', points: 6 },
  ulmet: { colour: '#e8c26a', name: '#ffe7a8', points: 8 },
};

function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 0x100000000;
  };
}

const seedOf = (text) => [...text].reduce((hash, c) => (hash * 31 + c.charCodeAt(0)) >>> 0, 7);

// A star with `points` tips around (cx, cy).
function star(cx, cy, outer, inner, points) {
  const corners = [];
  for (let i = 0; i < points * 2; i++) {
    const radius = i % 2 === 0 ? outer : inner;
    const angle = (Math.PI * i) / points - Math.PI / 2;
    corners.push(`${(cx + radius * Math.cos(angle)).toFixed(2)},${(cy + radius * Math.sin(angle)).toFixed(2)}`);
  }
  return corners.join(' ');
}

function badge({ colour, name, points }) {
  return `<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">
  <defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${name}"/><stop offset="1" stop-color="${colour}"/></linearGradient></defs>
  <path d="M32 3 L56 12 V30 C56 45 46 55 32 61 C18 55 8 45 8 30 V12 Z" fill="#141414" stroke="url(#g)" stroke-width="4" stroke-linejoin="round"/>
  <polygon points="${star(32, 31, 15, 6.5, points)}" fill="url(#g)"/>
  <circle cx="32" cy="31" r="3.5" fill="#141414"/>
</svg>
`;
}

const frame = (colour, body) => `<svg xmlns="http://www.w3.org/2000/svg" width="640" height="160" viewBox="0 0 640 160">
  <defs><linearGradient id="bg" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="#101010"/><stop offset="1" stop-color="${colour}" stop-opacity="0.55"/></linearGradient></defs>
  <rect width="640" height="160" fill="url(#bg)"/>
${body}
</svg>
`;

const styles = {
  // Scattered squares, bigger and brighter towards the right.
  carres(grade, rand) {
    const squares = [];
    for (let i = 0; i < 70; i++) {
      const x = rand() * 640;
      const size = 6 + (x / 640) * 22 * rand();
      const y = rand() * 160;
      const colour = rand() < 0.5 ? grade.colour : grade.name;
      squares.push(`  <rect x="${x.toFixed(1)}" y="${y.toFixed(1)}" width="${size.toFixed(1)}" height="${size.toFixed(1)}" fill="${colour}" opacity="${(0.15 + 0.6 * (x / 640)).toFixed(2)}"/>`);
    }
    return squares.join('\n');
  },
  // Layered ridges of blocks, like a skyline of hills.
  relief(grade, rand) {
    const layers = [];
    for (let layer = 0; layer < 3; layer++) {
      let y = 70 + layer * 25;
      const points = ['0,160'];
      for (let x = 0; x <= 640; x += 20) {
        y = Math.max(30, Math.min(150, y + (rand() - 0.5) * 30));
        const snapped = Math.round(y / 10) * 10;
        points.push(`${x},${snapped}`, `${x + 20},${snapped}`);
      }
      points.push('640,160');
      layers.push(`  <polygon points="${points.join(' ')}" fill="${layer === 2 ? grade.colour : grade.name}" opacity="${(0.25 + layer * 0.25).toFixed(2)}"/>`);
    }
    return layers.join('\n');
  },
  // Rays bursting from a star on the right.
  eclat(grade, rand) {
    const rays = [];
    for (let i = 0; i < 28; i++) {
      const angle = (Math.PI * 2 * i) / 28 + rand() * 0.05;
      const length = 420 + rand() * 160;
      const x = 500 + Math.cos(angle) * length;
      const y = 80 + Math.sin(angle) * length;
      rays.push(`  <line x1="500" y1="80" x2="${x.toFixed(1)}" y2="${y.toFixed(1)}" stroke="${i % 2 === 0 ? grade.name : grade.colour}" stroke-width="${(2 + rand() * 6).toFixed(1)}" opacity="0.35"/>`);
    }
    rays.push(`  <circle cx="500" cy="80" r="46" fill="${grade.colour}" opacity="0.35"/>`);
    rays.push(`  <polygon points="${star(500, 80, 34, 13, grade.points)}" fill="${grade.name}"/>`);
    return rays.join('\n');
  },
  // A woven lattice of diagonal bands.
  trame(grade) {
    const bands = [];
    for (let x = -160; x < 800; x += 32) {
      bands.push(`  <line x1="${x}" y1="0" x2="${x + 160}" y2="160" stroke="${grade.colour}" stroke-width="9" opacity="0.45"/>`);
      bands.push(`  <line x1="${x + 160}" y1="0" x2="${x}" y2="160" stroke="${grade.name}" stroke-width="3" opacity="0.35"/>`);
    }
    return bands.join('\n');
  },
};

const out = process.argv[2];
if (out === undefined) throw new Error('usage: node draw-shop.mjs <output folder>');
for (const [id, grade] of Object.entries(grades)) {
  writeFileSync(path.join(out, `badge_${id}.svg`), badge(grade));
  for (const [style, draw] of Object.entries(styles)) {
    const name = `banner_${id}-${style}`;
    writeFileSync(path.join(out, `${name}.svg`), frame(grade.colour, draw(grade, random(seedOf(name)))));
  }
}
