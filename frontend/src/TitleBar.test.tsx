import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { LangProvider } from './i18n';
import { TitleBar } from './TitleBar';

// A host that records the names it is asked for and answers null.
function fakeHost(calls: string[]) {
  window.__orvane = {
    invoke: (name: string) => {
      calls.push(name);
      return Promise.resolve(null);
    },
    listen: () => Promise.resolve(() => undefined),
  };
}

describe('TitleBar', () => {
  let root: HTMLElement;
  let calls: string[];

  beforeEach(() => {
    calls = [];
    fakeHost(calls);
    root = document.createElement('div');
    document.body.appendChild(root);
    void act(() => {
      render(
        <LangProvider>
          <TitleBar />
        </LangProvider>,
        root,
      );
    });
  });

  afterEach(() => {
    render(null, root);
    root.remove();
    delete window.__orvane;
  });

  const press = (element: Element, button: number) => {
    element.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button }));
  };

  it('starts a drag on a primary press on the bar or the brand, and only then', () => {
    const brand = root.querySelector('.titlebar-brand span');
    const bar = root.querySelector('header.titlebar');
    if (brand === null || bar === null) throw new Error('title bar not rendered');
    press(brand, 0);
    press(bar, 0);
    press(bar, 1);
    press(bar, 2);
    expect(calls).toEqual(['plugin:window|start_dragging', 'plugin:window|start_dragging']);
  });

  it('minimizes and closes from its buttons without starting a drag', () => {
    const buttons = root.querySelectorAll<HTMLButtonElement>('.titlebar-buttons button');
    expect(buttons).toHaveLength(2);
    const minimize = buttons.item(0);
    const close = buttons.item(1);
    expect(close.classList.contains('close')).toBe(true);
    press(close, 0);
    close.click();
    press(minimize.querySelector('svg') ?? minimize, 0);
    minimize.click();
    expect(calls).toEqual(['plugin:window|close', 'plugin:window|minimize']);
  });

  it('shows the product name and labels its buttons in the current language', () => {
    expect(root.querySelector('.titlebar-brand')?.textContent).toBe('Orvane Valtrek');
    const labels = [...root.querySelectorAll('.titlebar-buttons button')].map((button) => button.getAttribute('aria-label'));
    expect(labels).toEqual(['Minimize', 'Close']);
  });
});
