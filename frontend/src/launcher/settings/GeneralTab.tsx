import { useI18n } from '../../i18n';
import { LanguagePicker } from '../../LanguageControls';
import type { DesktopSettings } from '../../commands';
import type { Monitor } from '../../pageCommands';
import { monitorChoice, monitorValue, selectedMonitor } from './rules';
import { SettingItem, SwitchItem } from './SettingItem';

interface Props {
  settings: DesktopSettings | null;
  monitors: Monitor[];
  telemetry: boolean;
  busy: boolean;
  onSave: (patch: Partial<DesktopSettings>) => void;
  onTelemetry: (enabled: boolean, reset: boolean) => void;
}

const switches = [
  ['notifications', 'set.notifTitle', 'set.notifHelp'],
  ['close_to_tray', 'set.trayTitle', 'set.trayHelp'],
  ['social', 'set.socialTitle', 'set.socialHelp'],
] as const;

export function GeneralTab({ settings, monitors, telemetry, busy, onSave, onTelemetry }: Props) {
  const { t } = useI18n();
  return (
    <>
      <div class="set-item">
        <LanguagePicker />
        <p class="muted small">{t('lang.help')}</p>
      </div>
      {settings !== null && (
        <>
          {switches.map(([key, title, help]) => (
            <SwitchItem key={key} id={`sw-${key}`} title={t(title)} help={t(help)} checked={settings[key]}
              onChange={(checked) => { onSave({ [key]: checked }); }} />
          ))}
          <SettingItem title={<label for="game-opening">{t('set.openingTitle')}</label>} help={t('set.openingHelp')} inline>
            <select id="game-opening" value={settings.opening_simple ? 'simple' : 'cinematic'}
              onChange={(event) => { onSave({ opening_simple: event.currentTarget.value === 'simple' }); }}>
              <option value="cinematic">{t('set.openingCinematic')}</option>
              <option value="simple">{t('set.openingSimple')}</option>
            </select>
          </SettingItem>
          {monitors.length > 1 && (
            <SettingItem title={<label for="game-monitor">{t('set.monitorTitle')}</label>} help={t('set.monitorHelp')} inline>
              <select id="game-monitor" value={selectedMonitor(monitors, settings.monitor)}
                onChange={(event) => { onSave({ monitor: monitorChoice(monitors, event.currentTarget.value) }); }}>
                <option value="">{t('set.monitorPrimary')}</option>
                {monitors.map((monitor, index) => (
                  <option key={monitorValue(monitor)} value={monitorValue(monitor)}>
                    {`${t('set.monitorN', { n: index + 1 })} · ${String(monitor.width)}×${String(monitor.height)}${monitor.primary ? ` (${t('set.monitorMain')})` : ''}`}
                  </option>
                ))}
              </select>
            </SettingItem>
          )}
        </>
      )}
      <SwitchItem id="stats-switch" title={t('set.statsCheckbox')} help={t('set.statsShort')} checked={telemetry} disabled={busy}
        onChange={(checked) => { onTelemetry(checked, false); }} />
      <details class="set-details">
        <summary>{t('set.statsDetails')}</summary>
        <p class="muted small">{t('stats.body')}</p>
        <p class="muted small">{t('set.statsResetHelp')}</p>
        <button type="button" disabled={busy} onClick={() => { onTelemetry(telemetry, true); }}>
          {t('set.statsReset')}
        </button>
      </details>
    </>
  );
}
