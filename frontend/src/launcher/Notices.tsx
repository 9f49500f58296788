import { CircleAlert, Download, LoaderCircle, X } from 'lucide-preact';
import { useI18n } from '../i18n';
import type { Actions } from './actions';
import type { LauncherState } from './store';

type Props = Pick<LauncherState, 'pendingUpdate' | 'updating' | 'updatePct' | 'installing' | 'errorText' | 'updateFailure'> & {
  actions: Actions;
  onDismiss: () => void;
};

// The launcher update offer (never dismissed) above the error notice.
export function Notices({ pendingUpdate, updating, updatePct, installing, errorText, updateFailure, actions, onDismiss }: Props) {
  const { t } = useI18n();
  const shownError = errorText !== '' || updateFailure === '' ? errorText : t('launcher.updateFailed', { e: updateFailure });
  if (pendingUpdate === null && shownError === '') return null;
  const progressText = !updating
    ? t('launcher.updateHint')
    : updatePct === null
      ? t('launcher.updating')
      : t('launcher.updatingPct', { pct: updatePct });
  return (
    <div class="notices">
      {pendingUpdate !== null && (
        <div class="notice update" role="status">
          <Download size={20} aria-hidden="true" />
          <div class="notice-text">
            <b>{t('launcher.newVersion', { v: pendingUpdate.version })}</b>
            <span>{progressText}</span>
            {updating && updatePct !== null && (
              <div class="notice-bar">
                <span style={{ width: `${String(updatePct)}%` }} />
              </div>
            )}
          </div>
          <button type="button" class="primary" disabled={updating || installing} onClick={() => void actions.startUpdate()}>
            {updating && <LoaderCircle class="spin" size={16} aria-hidden="true" />}
            {t(updating ? 'launcher.updating' : 'launcher.updateRestart')}
          </button>
        </div>
      )}
      {shownError !== '' && (
        <div class="notice error" role="alert">
          <CircleAlert size={20} aria-hidden="true" />
          <span class="notice-text">{shownError}</span>
          <button type="button" class="notice-close" aria-label={t('common.close')} title={t('common.close')} onClick={onDismiss}>
            <X size={16} aria-hidden="true" />
          </button>
        </div>
      )}
    </div>
  );
}
