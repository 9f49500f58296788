import { ChatView } from './chat/ChatView';
import { ErrorBoundary } from './launcher/ErrorBoundary';
import { OptimizationView } from './optimization/OptimizationView';

// The root of a tool window, by its label: a view that fails while drawing shows a short
// notice in place of a blank window.
export function ToolView({ name }: { name: 'chat' | 'optimization' }) {
  return <ErrorBoundary>{name === 'chat' ? <ChatView /> : <OptimizationView />}</ErrorBoundary>;
}
