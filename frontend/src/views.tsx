import { useI18n } from './i18n';

// The launcher's content below the title bar; its start-up gates and pages come next.
export function LauncherApp() {
  const { t } = useI18n();
  return (
    <main class="win solo">
      <div class="boot">
        <img src="/favicon.svg" width={72} height={72} alt="" draggable={false} />
        <p>{t('boot.loading')}</p>
      </div>
    </main>
  );
}

export function ToolView({ name }: { name: 'chat' | 'optimization' }) {
  const { t } = useI18n();
  return (
    <main class="live">
      <header class="live-head">
        <img src={`/tools/${name}.svg`} width={28} height={28} alt="" draggable={false} />
        <h1>{t(`tool.${name}`)}</h1>
      </header>
      <section class="live-body" />
    </main>
  );
}
