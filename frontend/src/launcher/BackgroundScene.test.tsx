import { render } from 'preact';
import { afterEach, describe, expect, it } from 'vitest';
import { BackgroundScene } from './BackgroundScene';

function sceneWith(softwareRendering: boolean | undefined, blur: boolean): Element {
  window.__orvane = {
    invoke: () => Promise.resolve(null),
    listen: () => Promise.resolve(() => undefined),
    ...(softwareRendering === undefined ? {} : { softwareRendering }),
  };
  const root = document.createElement('div');
  render(<BackgroundScene index={1} blur={blur} />, root);
  const scene = root.querySelector('.scene');
  if (scene === null) throw new Error('no scene');
  return scene;
}

describe('BackgroundScene', () => {
  afterEach(() => {
    delete window.__orvane;
  });

  it('steps its cross-fade only when the host draws without a GPU', () => {
    const cases: [boolean | undefined, boolean, string][] = [
      [true, false, 'scene stepped'],
      [true, true, 'scene blur stepped'],
      [false, false, 'scene'],
      [undefined, true, 'scene blur'],
    ];
    for (const [software, blur, classes] of cases) {
      const scene = sceneWith(software, blur);
      expect(scene.className).toBe(classes);
      expect([...scene.querySelectorAll('img')].map((image) => image.className)).toEqual(['', 'on']);
    }
  });
});
