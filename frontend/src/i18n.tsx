import { createContext, type ComponentChildren } from 'preact';
import { useContext, useEffect, useMemo, useState } from 'preact/hooks';
import { en } from './locales/en';
import { fr } from './locales/fr';

type Catalogue = Readonly<Record<string, string>>;

export interface Language {
  code: string;
  name: string;
  bcp47: string;
  catalogue: Catalogue;
}

// The two languages of the page, in fallback order.
export const languages: readonly Language[] = [
  { code: 'en', name: 'English', bcp47: 'en-GB', catalogue: en },
  { code: 'fr', name: 'Français', bcp47: 'fr-FR', catalogue: fr },
];

// The order of both language controls: by name, as the page's locale compares text.
export const languageList: readonly Language[] = [...languages].sort((a, b) => a.name.localeCompare(b.name));

export const storageKey = 'orvane-lang';

function isKnown(code: string | null | undefined): code is string {
  return languages.some((language) => language.code === code);
}

// The stored choice, else the first known browser language, else English.
export function initialLanguage(stored: string | null, browser: readonly string[]): string {
  if (isKnown(stored)) return stored;
  for (const tag of browser) {
    const code = tag.toLowerCase().split('-')[0];
    if (isKnown(code)) return code;
  }
  return 'en';
}

// Only a catalogue's own keys count: "toString" or "constructor" are not texts.
const hasOwn = (record: object, key: string): boolean => Object.prototype.hasOwnProperty.call(record, key);

export type Params = Readonly<Record<string, unknown>>;

// A text the page keeps to show later: its key and arguments, so that it is drawn in the
// language of the moment it shows, not of the moment it was made.
export interface Message {
  key: string;
  params?: Params;
}

export const message = (key: string, params?: Params): Message => (params === undefined ? { key } : { key, params });

// The form of a {name|singular|plural} placeholder for `count` under the language's plural
// rules (French says "0 composant", English "0 components"); anything not a number is plural.
function pluralForm(lang: string, count: unknown, one: string, other: string): string {
  if (typeof count !== 'number' || !Number.isFinite(count)) return other;
  return new Intl.PluralRules(lang).select(count) === 'one' ? one : other;
}

const pluralPlaceholder = /\{([A-Za-z0-9_]+)\|((?:[^|{}]|\{[A-Za-z0-9_]+\})*)\|((?:[^|{}]|\{[A-Za-z0-9_]+\})*)\}/g;

// The text of `key` in the current language, else in the others in fallback order, else
// the key itself; {name} placeholders are filled from `params` when present there, and
// {name|singular|plural} ones take the form that the number `params[name]` asks for.
export function translate(lang: string, key: string, params?: Params): string {
  const ordered: Catalogue[] = [
    ...languages.filter((language) => language.code === lang).map((language) => language.catalogue),
    ...languages.filter((language) => language.code !== lang).map((language) => language.catalogue),
  ];
  const found = ordered.find((catalogue) => hasOwn(catalogue, key));
  const text = found === undefined ? key : (found[key] ?? key);
  const has = (name: string) => params !== undefined && hasOwn(params, name);
  // The forms first (they may hold placeholders), then the values, which are never read again.
  return text
    .replace(pluralPlaceholder, (whole, name: string, one: string, other: string) =>
      has(name) ? pluralForm(lang, params?.[name], one, other) : whole,
    )
    .replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name: string) => (has(name) ? String(params?.[name]) : whole));
}

// A value that carries its own translations: a string, or an object keyed by language code.
export type Localized = string | Readonly<Record<string, string>> | null | undefined;

export function pick(lang: string, value: Localized): string {
  if (value === null || value === undefined) return '';
  if (typeof value === 'string') return value;
  for (const code of [lang, 'en', 'fr']) {
    if (hasOwn(value, code)) return value[code] ?? '';
  }
  const first = Object.keys(value)[0];
  return first === undefined ? '' : (value[first] ?? '');
}

export interface I18n {
  lang: string;
  bcp47: string;
  setLang: (code: string) => void;
  t: (key: string, params?: Params) => string;
  // A kept message in the current language.
  say: (kept: Message) => string;
  loc: (value: Localized) => string;
}

const I18nContext = createContext<I18n | null>(null);

function readStored(): string | null {
  try {
    return window.localStorage.getItem(storageKey);
  } catch {
    return null;
  }
}

function browserLanguages(): readonly string[] {
  return navigator.languages.length > 0 ? navigator.languages : [navigator.language];
}

export function LangProvider({ children }: { children: ComponentChildren }) {
  const [lang, setCurrent] = useState(() => initialLanguage(readStored(), browserLanguages()));

  useEffect(() => {
    document.documentElement.lang = lang;
  }, [lang]);

  useEffect(() => {
    const follow = (event: StorageEvent) => {
      if (event.key === storageKey && isKnown(event.newValue)) setCurrent(event.newValue);
    };
    window.addEventListener('storage', follow);
    return () => {
      window.removeEventListener('storage', follow);
    };
  }, []);

  const value = useMemo<I18n>(
    () => ({
      lang,
      bcp47: languages.find((language) => language.code === lang)?.bcp47 ?? lang,
      setLang(code: string) {
        if (!isKnown(code)) return;
        setCurrent(code);
        try {
          window.localStorage.setItem(storageKey, code);
        } catch {
          // The switch still holds for this window.
        }
      },
      t: (key, params) => translate(lang, key, params),
      say: (kept) => translate(lang, kept.key, kept.params),
      loc: (value) => pick(lang, value),
    }),
    [lang],
  );
  return <I18nContext.Provider value={value}>{children}</I18nContext.Provider>;
}

export function useI18n(): I18n {
  const value = useContext(I18nContext);
  if (value === null) throw new Error('useI18n hors de LangProvider');
  return value;
}
