export const backgrounds = ['/bg/1.jpg', '/bg/2.jpg'];
export const backgroundPeriodMs = 12_000;

// The two pictures stacked; the one at `index` is shown, the style sheet cross-fades.
export function BackgroundScene({ index, blur = false }: { index: number; blur?: boolean }) {
  return (
    <div class={blur ? 'scene blur' : 'scene'} aria-hidden="true">
      {backgrounds.map((src, i) => (
        <img key={src} src={src} alt="" draggable={false} class={i === index ? 'on' : undefined} />
      ))}
    </div>
  );
}
