import { createContext, type ComponentChildren } from 'preact';
import { useContext, useEffect, useMemo, useState } from 'preact/hooks';
import { en } from './locales/en';
import { fr } from './locales/fr';

// The two languages of the page; English first in the fallback order.
export const languages = [
  { code: 'en', name: 'English', bcp47: 'en-GB', catalogue: en },
  { code: 'fr', name: 'Français', bcp47: 'fr-FR', catalogue: fr },
] as const;

type Catalogue = Readonly<Record<string, string>>;
const storageKey = 'orvane-lang';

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

// The text of `key` in the current language, else in the others in fallback order, else
// the key itself; {name} placeholders are filled from `params` when present there.
export function translate(lang: string, key: string, params?: Record<string, unknown>): string {
  const ordered: Catalogue[] = [
    ...languages.filter((language) => language.code === lang).map((language) => language.catalogue),
    ...languages.filter((language) => language.code !== lang).map((language) => language.catalogue),
  ];
  const text = ordered.find((catalogue) => key in catalogue)?.[key] ?? key;
  return text.replace(/\{([A-Za-z0-9_]+)\}/g, (whole, name: string) =>
    params !== undefined && name in params ? String(params[name]) : whole,
  );
}

interface I18n {
  lang: string;
  setLang: (code: string) => void;
  t: (key: string, params?: Record<string, unknown>) => string;
}

const I18nContext = createContext<I18n | null>(null);

function readStored(): string | null {
  try {
    return window.localStorage.getItem(storageKey);
  } catch {
    return null;
  }
}

export function LangProvider({ children }: { children: ComponentChildren }) {
  const [lang, setCurrent] = useState(() =>
    initialLanguage(readStored(), navigator.languages.length > 0 ? navigator.languages : [navigator.language]),
  );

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
