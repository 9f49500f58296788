// A fake host behind `window.__orvane`, for the page's tests in jsdom and in chromium. It
// answers from fixtures, records every call, refuses a command or an argument name that
// the core's table does not hold, and lets the test push events.
//
// Self-contained on purpose: Playwright ships this function's source into the page.

export interface Answer {
  value?: unknown;
  error?: string;
  delayMs?: number;
  // Settles only when the test calls `settle` (a sign-in waiting for the player, an
  // install that runs).
  pending?: boolean;
}

export interface FakeHostOptions {
  commands: Record<string, string[]>;
  // By command name; a list answers successive calls, its last entry every later one.
  answers: Record<string, Answer | Answer[]>;
}

export interface FakeHostControl {
  calls: { name: string; args: Record<string, unknown> }[];
  violations: string[];
  emit: (event: string, payload: unknown) => void;
  listening: (event: string) => number;
  setAnswer: (name: string, answer: Answer | Answer[]) => void;
  // Settles the oldest held call of `name`; false when none is held.
  settle: (name: string, answer: Answer) => boolean;
}

declare global {
  interface Window {
    __fakeHost?: FakeHostControl;
  }
}

export function installFakeHost({ commands, answers }: FakeHostOptions): void {
  // The host's own commands the page may use (the core's come from the table).
  const hostCommands = [
    'plugin:window|start_dragging',
    'plugin:window|minimize',
    'plugin:window|close',
    'plugin:dialog|open',
    'plugin:opener|open_url',
    'plugin:process|exit',
    'plugin:process|restart',
    'plugin:updater|check',
    'plugin:updater|download_and_install',
  ];
  const table = new Map(Object.entries(commands));
  const handlers = new Map<string, Set<(event: { event: string; payload: unknown }) => void>>();
  const served = new Map<string, number>();
  const current: Record<string, Answer | Answer[]> = { ...answers };
  const held = new Map<string, ((answer: Answer) => void)[]>();

  const control: FakeHostControl = {
    calls: [],
    violations: [],
    emit(event, payload) {
      for (const handler of handlers.get(event) ?? []) handler({ event, payload });
    },
    listening: (event) => handlers.get(event)?.size ?? 0,
    setAnswer(name, answer) {
      current[name] = answer;
      served.delete(name);
    },
    settle(name, answer) {
      const next = held.get(name)?.shift();
      if (next === undefined) return false;
      next(answer);
      return true;
    },
  };

  function check(name: string, args: Record<string, unknown>): string | null {
    if (name.startsWith('plugin:')) return hostCommands.includes(name) ? null : `commande hôte inconnue : ${name}`;
    const known = table.get(name);
    if (known === undefined) return `unknown command \`${name}\``;
    for (const arg of Object.keys(args)) if (!known.includes(arg)) return `unexpected argument \`${arg}\` for command \`${name}\``;
    for (const arg of known) if (!(arg in args)) return `invalid args \`${arg}\` for command \`${name}\``;
    return null;
  }

  function answerFor(name: string): Answer {
    const entry = current[name];
    if (entry === undefined) return name.startsWith('plugin:') ? { value: null } : { error: `${name} pas encore disponible` };
    if (!Array.isArray(entry)) return entry;
    const index = served.get(name) ?? 0;
    served.set(name, index + 1);
    return entry[Math.min(index, entry.length - 1)] ?? { value: null };
  }

  window.__fakeHost = control;
  window.__orvane = {
    invoke(name, args = {}) {
      control.calls.push({ name, args });
      const refused = check(name, args);
      if (refused !== null) {
        control.violations.push(refused);
        return Promise.reject(new Error(refused));
      }
      const answer = answerFor(name);
      return new Promise((resolve, reject) => {
        const settle = (final: Answer) => {
          // The real host rejects with the command's text, not an Error.
          // eslint-disable-next-line @typescript-eslint/prefer-promise-reject-errors
          if (final.error !== undefined) reject(final.error);
          else resolve(final.value ?? null);
        };
        if (answer.pending === true) held.set(name, [...(held.get(name) ?? []), settle]);
        else if (answer.delayMs === undefined) queueMicrotask(() => { settle(answer); });
        else setTimeout(() => { settle(answer); }, answer.delayMs);
      });
    },
    listen(event, handler) {
      const set = handlers.get(event) ?? new Set();
      set.add(handler);
      handlers.set(event, set);
      return Promise.resolve(() => {
        set.delete(handler);
      });
    },
  };
}

export function removeFakeHost(): void {
  delete window.__orvane;
  delete window.__fakeHost;
}
