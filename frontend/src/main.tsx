import { render } from 'preact';
import { LangProvider } from './i18n';
import { TitleBar } from './TitleBar';
import { keepsContextMenu, viewFromSearch } from './view';
import { LauncherApp } from './launcher/LauncherApp';
import { ToolView } from './views';
import './styles.css';

document.addEventListener('contextmenu', (event) => {
  if (!keepsContextMenu(event.target)) event.preventDefault();
});

const view = viewFromSearch(window.location.search);
const root = document.getElementById('root');
if (root !== null) {
  render(
    <LangProvider>
      {view === 'launcher' ? (
        <>
          <TitleBar />
          <LauncherApp />
        </>
      ) : (
        <ToolView name={view} />
      )}
    </LangProvider>,
    root,
  );
}
