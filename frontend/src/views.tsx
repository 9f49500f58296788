import { ChatView } from './chat/ChatView';
import { OptimizationView } from './optimization/OptimizationView';

// The root of a tool window, by its label.
export function ToolView({ name }: { name: 'chat' | 'optimization' }) {
  return name === 'chat' ? <ChatView /> : <OptimizationView />;
}
