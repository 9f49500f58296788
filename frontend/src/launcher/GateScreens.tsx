import { LoaderCircle } from 'lucide-preact';
import { useI18n } from '../i18n';
import { LanguageSwitch } from '../LanguageControls';
import { BackgroundScene } from './BackgroundScene';

export function BootScreen() {
  const { t } = useI18n();
  return (
    <main class="win solo">
      <BackgroundScene index={0} blur />
      <div class="boot" role="status" aria-live="polite">
        <img src="/favicon.svg" width={72} height={72} alt="" draggable={false} />
        <b class="boot-name">Orvane Valtrek</b>
        <LoaderCircle class="spin" size={22} aria-hidden="true" />
        <p class="muted">{t('boot.loading')}</p>
      </div>
    </main>
  );
}

export function Alert({ text }: { text: string }) {
  return text === '' ? null : (
    <p class="alert" role="alert">
      {text}
    </p>
  );
}

interface ConsentProps {
  busy: boolean;
  errorText: string;
  onChoose: (enabled: boolean) => void;
}

// The one question about anonymous statistics, asked once.
export function ConsentScreen({ busy, errorText, onChoose }: ConsentProps) {
  const { t } = useI18n();
  return (
    <main class="win solo">
      <BackgroundScene index={0} />
      <Alert text={errorText} />
      <div class="legal" role="dialog" aria-modal="true" aria-labelledby="tele-title">
        <div class="legal-box glass tele-box">
          <div class="legal-head">
            <h2 id="tele-title">{t('tele.title')}</h2>
            <LanguageSwitch />
          </div>
          <p>{t('stats.body')}</p>
          <p class="muted small">{t('tele.note')}</p>
          <div class="row end">
            <button type="button" disabled={busy} onClick={() => { onChoose(false); }}>
              {t('tele.no')}
            </button>
            <button type="button" class="primary" disabled={busy} onClick={() => { onChoose(true); }}>
              {t('tele.yes')}
            </button>
          </div>
        </div>
      </div>
    </main>
  );
}
