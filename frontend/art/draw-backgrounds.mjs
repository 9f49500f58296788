// Draws the launcher's two 1920×1080 background landscapes as SVG: a sky, stars or a low
// sun, and layered blocky ridges. Deterministic (seeded), so a rerun gives the same files.
//   node draw-backgrounds.mjs <output folder>
import { writeFileSync } from 'node:fs';
import path from 'node:path';

const width = 1920;
const height = 1080;

function random(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0;
    return state / 0x100000000;
  };
}

// A ridge of square steps: the skyline of block terrain, closed down to the bottom edge.
function ridge(rand, base, amplitude, step, roughness) {
  let y = base;
  const points = [`0,${height}`];
  for (let x = 0; x <= width; x += step) {
    y += (rand() - 0.5) * roughness;
    y += (base - y) * 0.08;
    y = Math.max(base - amplitude, Math.min(base + amplitude, y));
    const snapped = Math.round(y / step) * step;
    points.push(`${x},${snapped}`, `${x + step},${snapped}`);
  }
  points.push(`${width},${height}`);
  return points.join(' ');
}

function scene({ seed, sky, glow, layers, stars }) {
  const rand = random(seed);
  const starDots = Array.from({ length: stars }, () => {
    const x = Math.round(rand() * width);
    const y = Math.round(rand() * height * 0.5);
    const r = (rand() * 1.6 + 0.6).toFixed(1);
    return `<circle cx="${x}" cy="${y}" r="${r}" fill="#fff" opacity="${(rand() * 0.6 + 0.3).toFixed(2)}"/>`;
  }).join('');
  const ridges = layers
    .map((layer) => `<polygon points="${ridge(rand, layer.base, layer.amplitude, layer.step, layer.roughness)}" fill="${layer.color}"/>`)
    .join('');
  return `<svg xmlns="http://www.w3.org/2000/svg" width="${width}" height="${height}" viewBox="0 0 ${width} ${height}">
<defs>
<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">${sky.map(([offset, color]) => `<stop offset="${offset}" stop-color="${color}"/>`).join('')}</linearGradient>
<radialGradient id="glow" cx="${glow.x}" cy="${glow.y}" r="0.45"><stop offset="0" stop-color="${glow.color}" stop-opacity="0.9"/><stop offset="1" stop-color="${glow.color}" stop-opacity="0"/></radialGradient>
<linearGradient id="mist" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#000" stop-opacity="0"/><stop offset="1" stop-color="#000" stop-opacity="0.55"/></linearGradient>
</defs>
<rect width="${width}" height="${height}" fill="url(#sky)"/>
<rect width="${width}" height="${height}" fill="url(#glow)"/>
${starDots}
<circle cx="${glow.x * width}" cy="${glow.y * height}" r="${glow.radius}" fill="${glow.disc}"/>
${ridges}
<rect y="${height * 0.55}" width="${width}" height="${height * 0.45}" fill="url(#mist)"/>
</svg>
`;
}

const night = scene({
  seed: 7,
  sky: [['0', '#050a1f'], ['0.55', '#1b2a5c'], ['1', '#3b3f7a']],
  glow: { x: 0.72, y: 0.28, color: '#6d8cff', radius: 46, disc: '#e9edff' },
  stars: 160,
  layers: [
    { base: 600, amplitude: 140, step: 24, roughness: 70, color: '#25306a' },
    { base: 700, amplitude: 120, step: 32, roughness: 80, color: '#18214d' },
    { base: 820, amplitude: 90, step: 40, roughness: 70, color: '#0f1533' },
    { base: 940, amplitude: 60, step: 48, roughness: 60, color: '#070a1a' },
  ],
});

const dawn = scene({
  seed: 21,
  sky: [['0', '#1a1030'], ['0.5', '#7a3b5e'], ['0.8', '#e07a4f'], ['1', '#f3b36a']],
  glow: { x: 0.3, y: 0.62, color: '#ffb36b', radius: 70, disc: '#ffe2b0' },
  stars: 40,
  layers: [
    { base: 640, amplitude: 130, step: 24, roughness: 70, color: '#6b3552' },
    { base: 740, amplitude: 110, step: 32, roughness: 80, color: '#4a2440' },
    { base: 850, amplitude: 90, step: 40, roughness: 70, color: '#2c1528' },
    { base: 960, amplitude: 60, step: 48, roughness: 60, color: '#140912' },
  ],
});

const out = process.argv[2] ?? '.';
writeFileSync(path.join(out, 'bg-1.svg'), night);
writeFileSync(path.join(out, 'bg-2.svg'), dawn);
