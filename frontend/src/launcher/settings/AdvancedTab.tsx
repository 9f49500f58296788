import { FolderInput, FolderOpen, TriangleAlert, Wrench } from 'lucide-preact';
import { useState } from 'preact/hooks';
import { exportLogs } from '../../commands';
import { message, useI18n, type Message } from '../../i18n';
import type { VanishChoice } from '../../pageCommands';
import { errorText } from '../errors';
import type { LauncherState } from '../store';
import { SettingItem, SwitchItem } from './SettingItem';

interface Props {
  state: LauncherState;
  vanish: VanishChoice;
  movePct: number | null;
  // The folder's status line: where it moved, or that it could not be opened.
  folderMsg: readonly Message[];
  onOpenDir: () => void;
  onMove: () => void;
  onRepair: () => void;
  onRemoveForeign: () => void;
  onVanish: (enabled: boolean) => void;
  onUninstall: (which: 'keep' | 'all') => void;
  onCloseReport: () => void;
}

export function AdvancedTab(props: Props) {
  const { t, say } = useI18n();
  const { state, vanish, movePct } = props;
  const { installed, busy, installing, report } = state;
  const unavailable = busy || installing || installed === null;
  const [logsMsg, setLogsMsg] = useState<Message | null>(null);

  const runExport = () => {
    setLogsMsg(message('crash.exporting'));
    exportLogs().then(
      ({ path }) => { setLogsMsg(message('crash.exported', { path })); },
      (error: unknown) => { setLogsMsg(message('crash.exportFailed', { error: errorText(error) })); },
    );
  };

  return (
    <>
      <SettingItem title={t('set.dirTitle')} help={t('set.moveHelp')}>
        <p class="path">{installed?.root ?? t('set.noInstall')}</p>
        <div class="row">
          <button type="button" disabled={installed === null} onClick={props.onOpenDir}>
            <FolderOpen size={16} aria-hidden="true" />
            {t('set.openDir')}
          </button>
          {movePct === null && (
            <button type="button" disabled={unavailable} onClick={props.onMove}>
              <FolderInput size={16} aria-hidden="true" />
              {t('set.move')}
            </button>
          )}
        </div>
        {movePct !== null && (
          <div class="move-progress" role="status">
            <span>{t('set.moving', { pct: movePct })}</span>
            <div class="bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={movePct}>
              <span style={{ width: `${String(movePct)}%` }} />
            </div>
          </div>
        )}
        {props.folderMsg.length > 0 && <p class="muted small" role="status">{props.folderMsg.map(say).join(' ')}</p>}
      </SettingItem>
      <SettingItem title={t('set.repair')} help={t('set.repairHelp')}>
        <div class="row">
          <button type="button" disabled={unavailable} onClick={props.onRepair}>
            <Wrench size={16} aria-hidden="true" />
            {t(installing ? 'set.repairing' : 'set.repairBtn')}
          </button>
          <button type="button" disabled={unavailable} onClick={props.onRemoveForeign}>
            {t('set.removeForeign')}
          </button>
        </div>
        {state.repairMsg !== null && <p class="muted small" role="status">{say(state.repairMsg)}</p>}
      </SettingItem>
      {vanish.admin && (
        <SwitchItem id="sw-vanish" title={t('set.vanish')} help={t('set.vanishHelp')} checked={vanish.enabled}
          onChange={props.onVanish} />
      )}
      <SettingItem title={t('set.logs')} help={t('set.logsHelp')}>
        <button type="button" disabled={unavailable} onClick={runExport}>
          {t('crash.export')}
        </button>
        {logsMsg !== null && <p class="muted small" role="status">{say(logsMsg)}</p>}
      </SettingItem>
      <section class="danger-zone" role="group" aria-labelledby="danger-title">
        <h3 id="danger-title">
          <TriangleAlert size={18} aria-hidden="true" />
          {t('set.danger')}
        </h3>
        {report !== null ? (
          <div class="danger-row">
            <p role="status">
              {t('set.uninstallReport', { files: report.removed_files, kept: report.kept_user_data })}
              {report.errors.length > 0 && ` ${t('set.uninstallErrors', { n: report.errors.length })}`}
            </p>
            <button type="button" onClick={props.onCloseReport}>
              {t('set.ok')}
            </button>
          </div>
        ) : (
          <>
            <div class="danger-row">
              <p class="muted small">{t('set.uninstallKeepHelp')}</p>
              <button type="button" disabled={busy || installed === null} onClick={() => { props.onUninstall('keep'); }}>
                {t('set.uninstallKeep')}
              </button>
            </div>
            <div class="danger-row">
              <p class="muted small">{t('set.uninstallAllHelp')}</p>
              <button type="button" class="danger" disabled={busy || installed === null} onClick={() => { props.onUninstall('all'); }}>
                {t('set.uninstallAll')}
              </button>
            </div>
          </>
        )}
      </section>
    </>
  );
}
