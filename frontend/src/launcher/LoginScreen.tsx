import { Check, CircleAlert, Copy, ExternalLink } from 'lucide-preact';
import { useEffect, useRef, useState } from 'preact/hooks';
import type { DeviceCode } from '../commands';
import { openUrl } from '../hostApi';
import { useI18n } from '../i18n';

// Shown in place of the address until the core has a code.
const shortDeviceLogin = 'microsoft.com/link';
const copiedMs = 2000;

// The verification address without its scheme and one trailing slash.
export function displayAddress(uri: string): string {
  return uri.replace(/^https?:\/\//, '').replace(/\/$/, '');
}

// Seconds as minutes, a colon and two-digit seconds: 900 → "15:00", 7 → "0:07".
export function formatCountdown(seconds: number): string {
  return `${String(Math.floor(seconds / 60))}:${String(seconds % 60).padStart(2, '0')}`;
}

function useCountdown(device: DeviceCode | null): number | null {
  const [left, setLeft] = useState<number | null>(null);
  useEffect(() => {
    if (device === null) {
      setLeft(null);
      return;
    }
    const deadline = Date.now() + device.expires_in * 1000;
    const tick = () => {
      setLeft(Math.max(0, Math.round((deadline - Date.now()) / 1000)));
    };
    tick();
    const timer = setInterval(tick, 1000);
    return () => {
      clearInterval(timer);
    };
  }, [device]);
  return left;
}

interface Props {
  device: DeviceCode | null;
  error: string;
  onRetry: () => void;
  onCancel: () => void;
}

export function LoginScreen({ device, error, onRetry, onCancel }: Props) {
  const { t } = useI18n();
  const left = useCountdown(device);
  const [copied, setCopied] = useState(false);
  const heading = useRef<HTMLHeadingElement>(null);

  useEffect(() => {
    heading.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onCancel();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
    };
  }, [onCancel]);

  useEffect(() => {
    if (!copied) return;
    const timer = setTimeout(() => {
      setCopied(false);
    }, copiedMs);
    return () => {
      clearTimeout(timer);
    };
  }, [copied]);

  const copy = () => {
    if (device === null) return;
    navigator.clipboard.writeText(device.user_code).then(
      () => {
        setCopied(true);
      },
      () => undefined,
    );
  };

  return (
    <div class="login-screen">
      <div class="login-box glass" role="dialog" aria-modal="true" aria-labelledby="login-title" aria-describedby="login-help">
        <h2 id="login-title" tabIndex={-1} ref={heading}>
          {t('login.title')}
        </h2>
        {error !== '' ? (
          <>
            <p class="login-error" role="alert" id="login-help">
              <CircleAlert size={18} aria-hidden="true" />
              <span>{error}</span>
            </p>
            <div class="row center">
              <button type="button" class="primary" onClick={onRetry}>
                {t('login.retry')}
              </button>
            </div>
          </>
        ) : (
          <>
            <p id="login-help">
              {t('login.goTo')} <b>{device === null ? shortDeviceLogin : displayAddress(device.verification_uri)}</b>{' '}
              {t('login.enterCode')}
            </p>
            <div class="login-code" aria-live="polite">
              {device === null ? <span class="muted">{t('boot.loading')}</span> : device.user_code}
            </div>
            <p class="login-wait" role="status">
              <span class="pulse" aria-hidden="true" />
              {t('login.waiting')}
              {left !== null && ` · ${t('login.expires', { t: formatCountdown(left) })}`}
            </p>
            <div class="row center">
              <button type="button" class="primary" disabled={device === null}
                onClick={() => { if (device !== null) void openUrl(device.verification_uri).catch(() => undefined); }}>
                <ExternalLink size={16} aria-hidden="true" />
                {t('login.open')}
              </button>
              <button type="button" disabled={device === null} onClick={copy}>
                {copied ? <Check size={16} aria-hidden="true" /> : <Copy size={16} aria-hidden="true" />}
                {t(copied ? 'login.copied' : 'login.copy')}
              </button>
            </div>
            <p class="muted small">{t('login.privacy')}</p>
          </>
        )}
      </div>
      <button type="button" class="login-cancel" onClick={onCancel}>
        {t('login.cancel')}
      </button>
    </div>
  );
}
