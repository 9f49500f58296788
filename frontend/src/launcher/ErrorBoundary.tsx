import { Component, type ComponentChildren } from 'preact';
import { CircleAlert } from 'lucide-preact';
import { useI18n } from '../i18n';

function Failed() {
  const { t } = useI18n();
  return (
    <div class="empty-state view-failed" role="alert">
      <CircleAlert size={36} aria-hidden="true" />
      <b>{t('card.unavailable')}</b>
    </div>
  );
}

interface State {
  failed: boolean;
}

// Holds one view: data that makes it throw while rendering replaces that view with a short
// notice instead of blanking the window. It renders its children again when `resetKey`
// changes (new data, the page shown again).
export class ErrorBoundary extends Component<{ children: ComponentChildren; resetKey?: unknown }, State> {
  override state: State = { failed: false };
  private failedWith: unknown = undefined;

  static override getDerivedStateFromError(): State {
    return { failed: true };
  }

  override componentDidCatch(error: unknown): void {
    this.failedWith = this.props.resetKey;
    console.error('view failed:', error);
  }

  override componentDidUpdate(): void {
    if (this.state.failed && this.failedWith !== this.props.resetKey) this.setState({ failed: false });
  }

  override render() {
    return this.state.failed ? <Failed /> : this.props.children;
  }
}
