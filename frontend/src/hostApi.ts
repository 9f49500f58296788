// The page's only road to the host. Every operation returns a promise; a refused or failed
// operation rejects it with the host's or the command's text, which the page shows as it is.

export type Unlisten = () => void;
export interface HostEvent<T> {
  event: string;
  payload: T;
}

interface Bridge {
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (event: HostEvent<unknown>) => void): Promise<Unlisten>;
  softwareRendering?: boolean;
}

declare global {
  interface Window {
    __orvane?: Bridge;
  }
}

function bridge(): Bridge {
  const found = window.__orvane;
  if (!found) throw new Error('hôte indisponible');
  return found;
}

async function call<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  return (await bridge().invoke(name, args ?? {})) as T;
}

// One of the core's commands, by name, with camelCase arguments.
export function invoke<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  return call<T>(name, args);
}

// The handler receives every delivery of `event` to this window; resolves with the function
// that stops listening.
export function listen<T>(event: string, handler: (event: HostEvent<T>) => void): Promise<Unlisten> {
  return bridge().listen(event, handler as (event: HostEvent<unknown>) => void);
}

// True when the window draws without a GPU: every animated frame then costs the processor.
export function softwareRendering(): boolean {
  return window.__orvane?.softwareRendering === true;
}

export const currentWindow = {
  startDragging: (): Promise<void> => call('plugin:window|start_dragging'),
  minimize: (): Promise<void> => call('plugin:window|minimize'),
  close: (): Promise<void> => call('plugin:window|close'),
};

// Resolves with the chosen folder, or null when the player cancels.
export function pickFolder(defaultPath?: string): Promise<string | null> {
  return call('plugin:dialog|open', defaultPath === undefined ? { directory: true } : { directory: true, defaultPath });
}

export function openUrl(url: string): Promise<void> {
  return call('plugin:opener|open_url', { url });
}

export function exitProcess(code: number): Promise<void> {
  return call('plugin:process|exit', { code });
}

export function restartProcess(): Promise<void> {
  return call('plugin:process|restart');
}

// The release the host found and kept; the page names it by `id` alone.
export interface UpdateOffer {
  id: number;
  version: string;
}

export function checkUpdate(): Promise<UpdateOffer | null> {
  return call('plugin:updater|check');
}

export type UpdateEvent =
  | { event: 'Started'; data: { contentLength?: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished'; data?: unknown };

// Downloads and installs the offered update; its progress arrives, in order, as events of
// the call's own channel. Resolves once installed.
export async function downloadAndInstall(offer: UpdateOffer, onEvent: (event: UpdateEvent) => void): Promise<void> {
  const channel = `updater://progress/${String(Date.now())}`;
  const stop = await listen<UpdateEvent>(channel, (event) => {
    onEvent(event.payload);
  });
  try {
    await call('plugin:updater|download_and_install', { id: offer.id, onEvent: channel });
  } finally {
    stop();
  }
}
