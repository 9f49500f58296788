import { Download, RefreshCw } from 'lucide-preact';
import { useI18n } from '../../i18n';
import type { OptionalMod } from '../../pageCommands';
import { gibFigure, maxRam } from '../derived';
import type { LauncherState, Store } from '../store';
import { modTexts } from './rules';
import { SettingItem } from './SettingItem';

interface Props {
  state: LauncherState;
  store: Store;
  mods: OptionalMod[];
  onMod: (mod: OptionalMod, enabled: boolean) => void;
  onInstall: (version: string) => void;
}

export function GameTab({ state, store, mods, onMod, onInstall }: Props) {
  const { bcp47, lang, t } = useI18n();
  const { installed, versions, chosen, busy, installing, profile } = state;
  const pcLine = profile === null ? null : t('opt.pc', { ram: gibFigure(profile.total_ram_mb, bcp47) ?? '—', cores: profile.cpu_cores });
  const newest = versions[0]?.version;

  return (
    <>
      <SettingItem title={t('set.install')}
        help={installed === null ? t('set.noInstall') : (
          <>
            {installed.root}
            <br />
            {t('set.pack', { v: installed.version ?? '—' })}
            {!installed.complete && ` · ${t('set.incomplete')}`}
          </>
        )} />
      <SettingItem title={<label for="set-ram">{`${t('opt.ram')} ${gibFigure(state.ramMb, bcp47) ?? '—'} ${t('opt.unitGb')}`}</label>}
        help={[pcLine, t('set.ramHelp')].filter((line) => line !== null).join(' ')}>
        <input id="set-ram" type="range" min={2048} max={maxRam(state)} step={512} value={state.ramMb}
          onInput={(event) => { store.set({ ramMb: Number(event.currentTarget.value) }); }} />
      </SettingItem>
      {mods.length > 0 && (
        <div class="set-item">
          <h3>{t('set.optionalTitle')}</h3>
          <p class="muted small">{t('set.optionalHelp')}</p>
          <ul class="mod-list">
            {mods.map((mod) => {
              const texts = modTexts(mod, lang);
              return (
                <li key={mod.path}>
                  <label for={`mod-${mod.id}`}>
                    <b>{texts.name}</b>
                    <span class="muted small">{texts.description}</span>
                  </label>
                  <input type="checkbox" role="switch" class="switch" id={`mod-${mod.id}`} checked={mod.enabled}
                    disabled={busy || installing}
                    onChange={(event) => {
                      const wanted = event.currentTarget.checked;
                      // The switch shows the state the core holds until it answers.
                      event.currentTarget.checked = mod.enabled;
                      onMod(mod, wanted);
                    }} />
                </li>
              );
            })}
          </ul>
        </div>
      )}
      {installed !== null && (
        <SettingItem title={<label for="ver">{t('set.packVersion')}</label>} help={t('set.rollbackHelp')}>
          <select id="ver" value={versions.length === 0 ? '' : chosen} disabled={busy || versions.length === 0}
            onChange={(event) => { store.set({ chosen: event.currentTarget.value }); }}>
            {versions.length === 0 ? (
              <option value="">{t('set.noVersions')}</option>
            ) : (
              versions.map((entry, index) => (
                <option key={entry.version} value={entry.version}>
                  {entry.version}
                  {index === 0 && ` (${t('set.latest')})`}
                  {entry.version === installed.version && ` · ${t('set.installedTag')}`}
                </option>
              ))
            )}
          </select>
          <div class="row">
            <button type="button" class="primary" disabled={busy || installing || chosen === '' || chosen === installed.version}
              onClick={() => { onInstall(chosen); }}>
              <Download size={16} aria-hidden="true" />
              {t('set.installThis')}
            </button>
            <button type="button" disabled={busy || installing || newest === undefined}
              onClick={() => { if (newest !== undefined) onInstall(newest); }}>
              <RefreshCw size={16} aria-hidden="true" />
              {t('set.reinstall')}
            </button>
          </div>
        </SettingItem>
      )}
    </>
  );
}
