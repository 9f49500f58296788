export const backgrounds = ['/bg/1.jpg', '/bg/2.jpg'];
// The same pictures already blurred, darkened and scaled (frontend/art/render): blurring the
// whole window live held a software-rendered web view for about a second.
export const blurredBackgrounds = ['/bg/1-blur.jpg', '/bg/2-blur.jpg'];
export const backgroundPeriodMs = 12_000;

// The two pictures stacked; the one at `index` is shown, the style sheet cross-fades.
export function BackgroundScene({ index, blur = false }: { index: number; blur?: boolean }) {
  return (
    <div class={blur ? 'scene blur' : 'scene'} aria-hidden="true">
      {(blur ? blurredBackgrounds : backgrounds).map((src, i) => (
        <img key={src} src={src} alt="" draggable={false} class={i === index ? 'on' : undefined} />
      ))}
    </div>
  );
}
