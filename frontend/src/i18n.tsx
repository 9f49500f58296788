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

// The text of `key` in the current language, else in the others in fallback order, else
// the key itself; {name} placeholders are filled from `params` when present there.
export function translate(lang: string, key: string, params?: Params): string {
  const ordered: Catalogue[] = [
    ...languages.filter((language) => language.code === lang).map((language) => language.catalogue),
    ...languages.filter((language) => language.code !== lang).map((language) => language.catalogue),
  ];
  const found = ordered.find((catalogue) => hasOwn(catalogue, key));
  const text = found === undefined ? key : (found[key] ?? key);
  return text.replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name: string) =>
    params !== undefined && hasOwn(params, name) ? String(params[name]) : whole,
  );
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
