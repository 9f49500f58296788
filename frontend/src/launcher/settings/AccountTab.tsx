import { FileCheck, LogIn } from 'lucide-preact';
import { useI18n } from '../../i18n';
import { documentsFor } from '../../legal/documents';
import { legalLanguage } from '../derived';
import { PlayerHead } from '../PlayerHead';
import type { LauncherState } from '../store';
import { acceptedAt } from './rules';
import { SettingItem } from './SettingItem';

interface Props {
  state: LauncherState;
  onLogin: () => void;
  onLogout: () => void;
  onReread: (index: number) => void;
}

export function AccountTab({ state, onLogin, onLogout, onReread }: Props) {
  const { bcp47, t } = useI18n();
  const { player, legalRecord } = state;
  const docs = legalRecord === null || legalRecord === undefined ? [] : documentsFor(legalLanguage(legalRecord));
  return (
    <>
      {player !== null ? (
        <div class="account">
          <PlayerHead name={player.name} size={52} />
          <div>
            <span class="muted small">{t('set.signedAs')}</span>
            <b>{player.name}</b>
            <span class="muted small">{t('set.microsoft')}</span>
          </div>
          <span class="sp" />
          <button type="button" onClick={onLogout}>
            {t('set.logout')}
          </button>
        </div>
      ) : (
        <SettingItem title={t('set.account')} help={t('set.notSignedIn')} inline>
          <button type="button" class="primary" disabled={state.busy} onClick={onLogin}>
            <LogIn size={16} aria-hidden="true" />
            {t('btn.login')}
          </button>
        </SettingItem>
      )}
      <div class="set-item">
        <h3>{t('set.legal')}</h3>
        <p class="muted small">{t('set.legalHelp', { v: legalRecord?.version ?? '' })}</p>
        <ul class="legal-list">
          {legalRecord !== null && legalRecord !== undefined &&
            docs.map((doc, index) => (
              <li key={doc.id}>
                <FileCheck size={18} aria-hidden="true" />
                <div>
                  <b>{doc.title}</b>
                  <span class="muted small">{t('set.signedAt', acceptedAt(legalRecord, doc.id, bcp47))}</span>
                </div>
                <button type="button" class="small" aria-label={`${t('set.reread')} : ${doc.title}`} onClick={() => { onReread(index); }}>
                  {t('set.reread')}
                </button>
              </li>
            ))}
        </ul>
      </div>
    </>
  );
}
