import { useEffect, useRef, useState } from 'preact/hooks';
import { playerSkin } from '../commands';

// One answer of player_skin per name for the life of the page; a failure counts as none.
const skinCache = new Map<string, Promise<string | null>>();

function skinOf(name: string): Promise<string | null> {
  let answer = skinCache.get(name);
  if (answer === undefined) {
    answer = playerSkin().catch(() => null);
    skinCache.set(name, answer);
  }
  return answer;
}

// The face of the skin (8×8 at 8,8) with its hat layer (8×8 at 40,8) over it; the name's
// initial until a skin is drawn.
export function PlayerHead({ name, size }: { name: string; size: number }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [drawn, setDrawn] = useState(false);

  useEffect(() => {
    let current = true;
    setDrawn(false);
    void skinOf(name).then((data) => {
      if (data === null || !current) return;
      const image = new Image();
      image.onload = () => {
        const context = canvas.current?.getContext('2d');
        if (!current || context === null || context === undefined) return;
        context.imageSmoothingEnabled = false;
        context.clearRect(0, 0, 8, 8);
        context.drawImage(image, 8, 8, 8, 8, 0, 0, 8, 8);
        context.drawImage(image, 40, 8, 8, 8, 0, 0, 8, 8);
        setDrawn(true);
      };
      image.src = data;
    });
    return () => {
      current = false;
    };
  }, [name]);

  return (
    <span class="head" style={{ width: `${String(size)}px`, height: `${String(size)}px` }}>
      <canvas ref={canvas} width={8} height={8} hidden={!drawn} />
      {!drawn && <span class="head-initial">{name.charAt(0).toUpperCase()}</span>}
    </span>
  );
}
