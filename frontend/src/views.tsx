import { useI18n } from './i18n';

// The tool windows' frame; their content comes with the tool views.
export function ToolView({ name }: { name: 'chat' | 'optimization' }) {
  const { t } = useI18n();
  return (
    <main class="live">
      <header class="live-head">
        <img src={`/tools/${name}.svg`} width={28} height={28} alt="" draggable={false} />
        <h1>{t(name === 'chat' ? 'chat.title' : 'live.title')}</h1>
      </header>
      <section class="live-body" />
    </main>
  );
}
