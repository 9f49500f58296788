import { useCallback, useMemo, useState } from 'preact/hooks';
import { useI18n } from '../i18n';
import { bridgeSend, useBridgeTopic, useGameStatus } from '../tools/bridge';
import { ToolEmptyState } from '../tools/ToolEmptyState';
import { ToolHeader } from '../tools/ToolHeader';
import { FpsSparkline } from './FpsSparkline';
import {
  adjustmentLines,
  choose,
  cleanCpuName,
  cleanGpuName,
  nextHistory,
  noLocalChoice,
  offersTier,
  qualityChoices,
  ramGb,
  readOptimization,
  reconcile,
  shownValues,
  type Line,
  type LocalChoice,
  type LocalValues,
  type OptimizationMessage,
  type Setting,
} from './optimization';

// The optimization tool window: the game's performance, live, and its quality settings.
export function OptimizationView() {
  const { t } = useI18n();
  const [history, setHistory] = useState<number[]>([]);
  const [local, setLocal] = useState<LocalChoice>(noLocalChoice);

  const onMessage = useCallback((raw: unknown) => {
    const message = readOptimization(raw);
    setHistory((before) => nextHistory(before, message));
    const now = Date.now();
    setLocal((before) => (message === null ? noLocalChoice : reconcile(before, message, now)));
  }, []);
  const raw = useBridgeTopic<unknown>('optimization', onMessage);
  const message = useMemo(() => readOptimization(raw), [raw]);
  const status = useGameStatus(message !== null);

  const change = <K extends Setting>(name: K, value: NonNullable<LocalValues[K]>) => {
    setLocal((before) => choose(before, name, value, Date.now()));
    void bridgeSend('optimization', { set: name === 'choice' ? 'tier' : name, value });
  };

  return (
    <main class="live">
      <ToolHeader title={t('live.title')} icon="optimization" status={status} closeOnEscape />
      <section class="live-body">
        {message === null ? (
          <ToolEmptyState text={t('live.empty')} status={status} />
        ) : (
          <OptimizationBody message={message} history={history} shown={shownValues(local, message)} onChange={change} />
        )}
      </section>
    </main>
  );
}

interface BodyProps {
  message: OptimizationMessage;
  history: readonly number[];
  shown: LocalValues;
  onChange: <K extends Setting>(name: K, value: NonNullable<LocalValues[K]>) => void;
}

function lineText(t: (key: string, params?: Record<string, unknown>) => string, { key, params, texts }: Line): string {
  const named = Object.fromEntries(Object.entries(texts ?? {}).map(([name, textKey]) => [name, t(textKey)]));
  return t(key, { ...params, ...named });
}

function OptimizationBody({ message, history, shown, onChange }: BodyProps) {
  const { t } = useI18n();
  const fps = message.fps ?? 0;
  const target = message.target ?? 0;
  const enabled = message.enabled !== false;
  const autoLabel = message.detected === undefined ? t('live.autoShort') : t('live.autoTier', { tier: t(`tier.${message.detected}`) });

  return (
    <div class="live-content">
      <div class="live-row">
        <section class="live-card">
          <h2>{t('live.pc')}</h2>
          <dl class="live-pc">
            {message.cpu !== undefined && (
              <>
                <dt>{t('live.cpu')}</dt>
                <dd title={message.cpu}>{cleanCpuName(message.cpu)}</dd>
              </>
            )}
            {message.gpu !== undefined && (
              <>
                <dt>{t('live.gpu')}</dt>
                <dd title={message.gpu}>{cleanGpuName(message.gpu)}</dd>
              </>
            )}
            {message.ramMb !== undefined && message.ramMb > 0 && (
              <>
                <dt>{t('live.ram')}</dt>
                <dd>{t('live.ramValue', { gb: ramGb(message.ramMb) })}</dd>
              </>
            )}
          </dl>
        </section>
        <section class="live-card live-fps" aria-label={`${String(fps)} ${t('live.fpsUnit')}`}>
          <p class="live-fps-figure">
            <strong>{fps}</strong> <span>{t('live.fpsUnit')}</span>
          </p>
          <FpsSparkline history={history} target={target} />
          <p class={fps >= target ? 'live-target ok' : 'live-target'}>{t('live.target', { n: target })}</p>
          {message.low !== undefined && <p class="live-low">{t('live.low', { n: message.low })}</p>}
        </section>
      </div>
      {message.inWorld === false && <p class="live-note">{t('live.menus')}</p>}
      <section class="live-card">
        <h2>{t('live.quality')}</h2>
        {!enabled && <p class="live-note">{t('live.disabled')}</p>}
        {offersTier(message.tier) && (
          <div class="live-tiers" role="radiogroup" aria-label={t('live.quality')}>
            {qualityChoices.map((choice) => (
              <label key={choice} class={shown.choice === choice ? 'on' : undefined}>
                <input type="radio" name="tier" value={choice} checked={shown.choice === choice} disabled={!enabled}
                  onChange={() => {
                    onChange('choice', choice);
                  }} />
                {choice === 'AUTO' ? autoLabel : t(`tier.${choice}`)}
              </label>
            ))}
          </div>
        )}
        {(['shaders', 'farView'] as const).map((name) => {
          const value = shown[name];
          if (value === undefined) return null;
          return (
            <label key={name} class="live-switch">
              <span>{t(`live.${name}`)}</span>
              <input type="checkbox" class="switch" checked={value}
                onChange={() => {
                  onChange(name, !value);
                }} />
            </label>
          );
        })}
        {message.render !== undefined && message.renderChosen !== undefined && (
          <p class="muted">{t('live.render', { n: message.render, max: message.renderChosen })}</p>
        )}
      </section>
      <section class="live-card live-auto" aria-live="polite">
        <h2>{t('live.auto')}</h2>
        {adjustmentLines(message).map((line) => (
          <p key={line.key}>{lineText(t, line)}</p>
        ))}
      </section>
    </div>
  );
}
