import { softwareRendering } from '../hostApi';

export const backgrounds = ['/bg/1.jpg', '/bg/2.jpg'];
// The same pictures already blurred, darkened and scaled (frontend/art/render): blurring the
// whole window live held a software-rendered web view for about a second.
export const blurredBackgrounds = ['/bg/1-blur.jpg', '/bg/2-blur.jpg'];
export const backgroundPeriodMs = 12_000;

// The pictures stacked; the one at `index` is shown, the style sheet cross-fades. Drawn
// without a GPU, the fade shows fewer, stepped frames: each one costs the processor a full
// repaint of the window.
export function BackgroundScene({ index, blur = false }: { index: number; blur?: boolean }) {
  const classes = ['scene', blur && 'blur', softwareRendering() && 'stepped'].filter(Boolean).join(' ');
  return (
    <div class={classes} aria-hidden="true">
      {(blur ? blurredBackgrounds : backgrounds).map((src, i) => (
        <img key={src} src={src} alt="" draggable={false} class={i === index ? 'on' : undefined} />
      ))}
    </div>
  );
}
