// Which of the launcher's start screens a frame of the screen shows, from its pixels alone
// (tests/e2e/framebuffer.mjs):
//   - the window: enough pixels differ from the screen before the start (an empty root);
//   - the boot screen: a dark window with something light drawn in its middle (the spinner,
//     the mark or the texts: whichever comes first), and whether the mark's blue V and the
//     product name under it are drawn (the name waits for its font, the mark for its file);
//   - the home page: its primary action button, a large patch of the accent colour (#0066ff),
//     which no earlier screen shows.
import { changeOf, forChangedSamples, sampleStep } from '../tests/e2e/framebuffer.mjs';

const windowPixels = 50_000;
const accentPixels = 2_000;
const bootPixels = 60;
const markPixels = 120;
const namePixels = 200;

const isAccent = (r, g, b) => r <= 3 && Math.abs(g - 102) <= 3 && b >= 252;
// The V of the mark: a gradient from #4aa3ff down to #0066ff.
const isMarkBlue = (r, g, b) => b >= 200 && r <= 110 && g >= 90 && g <= 190 && g - r >= 60;
// The product name and the mark's ring: #e5e5e5, smoothed at the edges.
const isLightGrey = (r, g, b) => Math.min(r, g, b) >= 170 && Math.max(r, g, b) - Math.min(r, g, b) <= 24;

// Everything the start measure needs of one frame; `reference` is the screen before the start.
export function readScreen(frame, reference) {
  const change = changeOf(frame, reference);
  const screen = { window: change.pixels >= windowPixels, darkShare: change.changed ? change.dark / change.changed : 0 };
  if (!screen.window) return screen;
  const area = sampleStep * sampleStep;
  let accent = 0;
  forChangedSamples(frame, reference, (x, y, r, g, b) => {
    if (isAccent(r, g, b)) accent += 1;
  }, change.box);
  screen.home = accent * area >= accentPixels;
  if (screen.home || screen.darkShare < 0.5) return screen;
  // The boot screen's block stands in the middle of the window; the background picture
  // around it may hold blues of its own.
  const middle = { x: (change.box.x0 + change.box.x1) / 2, y: (change.box.y0 + change.box.y1) / 2 };
  let light = 0;
  let mark = 0;
  let markBottom = -Infinity;
  forChangedSamples(frame, reference, (x, y, r, g, b) => {
    if (isLightGrey(r, g, b)) light += 1;
    if (Math.abs(x - middle.x) <= 40 && isMarkBlue(r, g, b)) {
      mark += 1;
      markBottom = Math.max(markBottom, y);
    }
  }, { x0: middle.x - 150, x1: middle.x + 150, y0: middle.y - 150, y1: middle.y + 150 });
  screen.boot = light * area >= bootPixels;
  if (mark * area < markPixels) return screen;
  // The name sits one line under the 72-pixel mark, whose V ends about 21 pixels above the
  // mark's lower edge.
  let name = 0;
  forChangedSamples(frame, reference, (x, y, r, g, b) => {
    if (isLightGrey(r, g, b)) name += 1;
  }, { x0: middle.x - 110, x1: middle.x + 110, y0: markBottom + 24, y1: markBottom + 62 });
  screen.bootComplete = name * area >= namePixels;
  return screen;
}
