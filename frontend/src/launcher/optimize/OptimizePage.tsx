import { CircleCheck, Cpu, Gauge, MemoryStick, RefreshCw, Sparkles, TriangleAlert } from 'lucide-preact';
import { useI18n } from '../../i18n';
import type { Actions } from '../actions';
import { gibFigure, maxRam } from '../derived';
import type { LauncherState, Store } from '../store';
import { cpuBrand, profileFigure, shownRules, shownTier } from './rules';
import './optimize.css';

interface Props {
  state: LauncherState;
  store: Store;
  actions: Actions;
}

const none = '—';

function HardwareCards({ state }: Pick<Props, 'state'>) {
  const { bcp47, t } = useI18n();
  const { profile, plan } = state;
  const tier = shownTier(plan, profile);
  const total = profile === null ? null : gibFigure(profile.total_ram_mb, bcp47);
  const free = profile === null ? null : gibFigure(profile.available_ram_mb, bcp47);
  const cores = profileFigure(profile, 'cpu_cores');
  const brand = cpuBrand(profile);
  return (
    <div class="hw-grid">
      <div class="glass hw">
        <Gauge size={22} aria-hidden="true" />
        <span class="muted small">{t('optim.power')}</span>
        <b>{tier === null ? none : <span class={`tier tier-${tier}`}>{t(`tier.${tier}`)}</span>}</b>
      </div>
      <div class="glass hw">
        <MemoryStick size={22} aria-hidden="true" />
        <span class="muted small">{t('optim.memory')}</span>
        <b>{total === null ? none : `${total} ${t('opt.unitGb')}`}</b>
        {profile !== null && free !== null && <span class="muted small">{t('optim.freeNow', { n: free })}</span>}
      </div>
      <div class="glass hw">
        <Cpu size={22} aria-hidden="true" />
        <span class="muted small">{t('optim.cpu')}</span>
        <b>{cores === null ? none : t('optim.cores', { n: cores })}</b>
        {brand !== '' && <span class="muted small hw-brand" title={brand}>{brand}</span>}
      </div>
    </div>
  );
}

function MemoryCard({ state, store }: Pick<Props, 'state' | 'store'>) {
  const { bcp47, t } = useI18n();
  const { ramMb, recommendedRam } = state;
  return (
    <div class="glass pan opt-card">
      <div class="row between">
        <label for="opt-ram">{t('optim.ramTitle')}</label>
        <b>{`${gibFigure(ramMb, bcp47) ?? none} ${t('opt.unitGb')}`}</b>
      </div>
      <input id="opt-ram" type="range" min={2048} max={maxRam(state)} step={512} value={ramMb}
        onInput={(event) => { store.set({ ramMb: Number(event.currentTarget.value) }); }} />
      <p class="muted small">{t('optim.ramHelp', { n: gibFigure(recommendedRam, bcp47) ?? none })}</p>
      <div class="row">
        <button type="button" class="small" disabled={ramMb === recommendedRam} onClick={() => { store.set({ ramMb: recommendedRam }); }}>
          {t('optim.ramReset')}
        </button>
      </div>
      {ramMb > recommendedRam && (
        <p class="warn small opt-over">
          <TriangleAlert size={16} aria-hidden="true" />
          {t('optim.ramOver')}
        </p>
      )}
    </div>
  );
}

function ChangesCard({ state }: Pick<Props, 'state'>) {
  const { t } = useI18n();
  const { plan, busy } = state;
  const rules = shownRules(plan);
  let body;
  if (plan === null) {
    body = <p class="muted">{t(busy ? 'optim.analyzing' : 'optim.notAnalyzed')}</p>;
  } else if (rules.length === 0) {
    body = (
      <div class="opt-ok">
        <CircleCheck size={28} aria-hidden="true" />
        <div>
          <b>{t('optim.noneTitle')}</b>
          <p class="muted small">{t('optim.none')}</p>
        </div>
      </div>
    );
  } else {
    body = (
      <>
        <ul class="opt-list">
          {rules.map((rule) => (
            <li key={rule.key}>
              <Sparkles size={18} aria-hidden="true" />
              <span>{rule.reason}</span>
              <span class="chip warn">{t('optim.proposed')}</span>
            </li>
          ))}
        </ul>
        <p class="muted small">{t('optim.notImplemented')}</p>
      </>
    );
  }
  return (
    <div class="glass pan opt-card">
      <h2>{t('optim.changes')}</h2>
      {body}
    </div>
  );
}

// What the pack's optimisation would change on this computer, and the game's memory. The
// page applies nothing: the list is a preview.
export function OptimizePage({ state, store, actions }: Props) {
  const { t } = useI18n();
  return (
    <section class="page optimize" aria-labelledby="t-opt">
      <div class="opt-head">
        <div>
          <h1 id="t-opt">
            <Gauge size={22} aria-hidden="true" />
            {t('optim.title')}
          </h1>
          <p class="muted">{t('optim.lead')}</p>
        </div>
        <button type="button" disabled={state.busy} onClick={() => void actions.analyze()}>
          <RefreshCw class={state.busy ? 'spin' : undefined} size={16} aria-hidden="true" />
          {t(state.busy ? 'optim.analyzing' : 'optim.reanalyze')}
        </button>
      </div>
      <HardwareCards state={state} />
      <MemoryCard state={state} store={store} />
      <ChangesCard state={state} />
    </section>
  );
}
