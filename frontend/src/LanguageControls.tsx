import { Check, Globe } from 'lucide-preact';
import { useId } from 'preact/hooks';
import { languageList, useI18n } from './i18n';

// The compact language select of the dialogs' heading rows.
export function LanguageSwitch() {
  const { lang, setLang, t } = useI18n();
  const id = useId();
  return (
    <div class="lang-switch">
      <label class="sr-only" for={id}>
        {t('lang.label')}
      </label>
      <Globe size={18} aria-hidden="true" />
      <select id={id} value={lang} onChange={(event) => { setLang(event.currentTarget.value); }}>
        {languageList.map((language) => (
          <option key={language.code} value={language.code} lang={language.code}>
            {language.name}
          </option>
        ))}
      </select>
    </div>
  );
}

// The settings page's list of languages.
export function LanguagePicker() {
  const { lang, setLang, t } = useI18n();
  return (
    <fieldset class="lang-picker">
      <legend>{t('lang.label')}</legend>
      {languageList.map((language) => (
        <label key={language.code} lang={language.code} class={language.code === lang ? 'on' : undefined}>
          <input type="radio" name="lang" value={language.code} checked={language.code === lang}
            onChange={() => { setLang(language.code); }} />
          <span>{language.name}</span>
          <Check class="tick" size={18} aria-hidden="true" />
        </label>
      ))}
    </fieldset>
  );
}
