import { LifeBuoy, TriangleAlert } from 'lucide-preact';
import { useRef, useState } from 'preact/hooks';
import { exportLogs } from '../commands';
import { useI18n } from '../i18n';
import { useModalDialog } from './useModalDialog';
import { errorText } from './errors';
import type { CrashPayload } from './store';

type Exported = { ok: true; path: string; shown: boolean } | { ok: false; error: string } | null;

// A crash of the game or a support request for the logs, as a native modal dialog.
export function CrashDialog({ crash, onClose }: { crash: CrashPayload; onClose: () => void }) {
  const { t } = useI18n();
  const dialog = useRef<HTMLDialogElement>(null);
  const exportButton = useRef<HTMLButtonElement>(null);
  const [exporting, setExporting] = useState(false);
  const [exported, setExported] = useState<Exported>(null);
  const support = crash.support;

  useModalDialog(dialog, exportButton);

  const onCancel = (event: Event) => {
    event.preventDefault();
    onClose();
  };

  const runExport = () => {
    setExporting(true);
    exportLogs().then(
      ({ path, shown }) => {
        setExported({ ok: true, path, shown });
      },
      (error: unknown) => {
        setExported({ ok: false, error: errorText(error) });
      },
    ).finally(() => {
      setExporting(false);
    });
  };

  const title =
    support === undefined ? t('crash.title') : support.ticket === null ? t('support.title') : t('support.titleTicket', { ticket: support.ticket });

  return (
    <dialog class="confirm glass crash" ref={dialog} aria-labelledby="crash-title" aria-describedby="crash-body" onCancel={onCancel}>
      <h2 id="crash-title">
        {support === undefined ? <TriangleAlert size={20} aria-hidden="true" /> : <LifeBuoy size={20} aria-hidden="true" />}
        {title}
      </h2>
      <div id="crash-body">
        {support !== undefined ? (
          <p>{t('support.body')}</p>
        ) : (
          <>
            <p>{t('crash.body')}</p>
            {crash.summary.length > 0 ? (
              <pre class="crash-cause">{crash.summary.join('\n')}</pre>
            ) : (
              crash.code !== null && <p class="muted">{t('crash.code', { code: crash.code })}</p>
            )}
          </>
        )}
      </div>
      <p class="muted small">{t(support !== undefined ? 'support.privacy' : 'crash.share')}</p>
      {exported !== null && (
        <p role="status" class={exported.ok ? 'crash-ok' : 'crash-error'}>
          {exported.ok
            ? t(support === undefined ? 'crash.exported' : exported.shown ? 'support.exported' : 'support.exportedHere', { path: exported.path })
            : t('crash.exportFailed', { error: exported.error })}
        </p>
      )}
      <div class="row end">
        <button type="button" onClick={onClose}>
          {t('crash.close')}
        </button>
        <button type="button" class="primary" ref={exportButton} disabled={exporting} onClick={runExport}>
          {t(exporting ? 'crash.exporting' : 'crash.export')}
        </button>
      </div>
    </dialog>
  );
}
