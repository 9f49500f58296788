// The screen as the player sees it: the pixels of a virtual display started with
// `Xvfb -fbdir <folder>`, which keeps its screen in the file <folder>/Xvfb_screen0 (an XWD
// image: a header, a colour map, then the pixels). Reading it asks nothing of the X server
// or of the launcher.
import { closeSync, openSync, readSync } from 'node:fs';

// Pixels are looked at every `sampleStep` columns of every `sampleStep` rows.
export const sampleStep = 2;

export class Framebuffer {
  constructor(file) {
    this.fd = openSync(file, 'r');
    const header = Buffer.alloc(100);
    readSync(this.fd, header, 0, header.length, 0);
    const field = (index) => header.readUInt32BE(index * 4);
    const [headerSize, depth, width, height, bitsPerPixel, stride, colours] = [0, 3, 4, 5, 11, 12, 19].map(field);
    if (bitsPerPixel !== 32 || depth !== 24) throw new Error(`framebuffer of ${depth} bits in ${bitsPerPixel}: start Xvfb with a 24-bit screen`);
    Object.assign(this, { width, height, stride, offset: headerSize + colours * 12 });
    this.buffer = Buffer.alloc(stride * height);
  }

  // The whole screen as it is now (a buffer of BGRX pixels, reused by the next call).
  grab() {
    readSync(this.fd, this.buffer, 0, this.buffer.length, this.offset);
    return { width: this.width, height: this.height, stride: this.stride, pixels: this.buffer };
  }

  close() {
    closeSync(this.fd);
  }
}

// A copy of a grabbed frame that the next grab leaves alone.
export function keep(frame) {
  return { ...frame, pixels: Buffer.from(frame.pixels) };
}

// Calls `visit(x, y, r, g, b)` for every sampled pixel of `frame` inside `box` (default: all)
// that differs from the same pixel of `reference` (default: every sampled pixel).
export function forChangedSamples(frame, reference, visit, box = { x0: 0, y0: 0, x1: frame.width, y1: frame.height }) {
  const { pixels, stride } = frame;
  const start = (value) => value - (value % sampleStep);
  for (let y = start(Math.max(0, box.y0)); y < Math.min(frame.height, box.y1); y += sampleStep) {
    for (let x = start(Math.max(0, box.x0)); x < Math.min(frame.width, box.x1); x += sampleStep) {
      const i = y * stride + x * 4;
      const b = pixels[i];
      const g = pixels[i + 1];
      const r = pixels[i + 2];
      if (reference && reference.pixels[i] === b && reference.pixels[i + 1] === g && reference.pixels[i + 2] === r) continue;
      visit(x, y, r, g, b);
    }
  }
}

// A cheap fingerprint of a frame: every 4099th byte. Two frames with different ones differ.
export function signatureOf(frame) {
  let signature = 0;
  for (let i = 0; i < frame.pixels.length; i += 4099) signature = (signature * 31 + frame.pixels[i]) >>> 0;
  return signature;
}

// A near-black pixel: the page's background (#070707) and the dark shades drawn on it.
export const isDark = (r, g, b) => Math.max(r, g, b) <= 48;

// What of `frame` differs from `reference` (the screen before the window came): how many
// sampled pixels, how many of those are dark, and the box that holds them.
export function changeOf(frame, reference) {
  let changed = 0;
  let dark = 0;
  const box = { x0: Infinity, y0: Infinity, x1: -Infinity, y1: -Infinity };
  forChangedSamples(frame, reference, (x, y, r, g, b) => {
    changed += 1;
    if (isDark(r, g, b)) dark += 1;
    box.x0 = Math.min(box.x0, x);
    box.y0 = Math.min(box.y0, y);
    box.x1 = Math.max(box.x1, x + 1);
    box.y1 = Math.max(box.y1, y + 1);
  });
  return { changed, dark, box, pixels: changed * sampleStep * sampleStep };
}
