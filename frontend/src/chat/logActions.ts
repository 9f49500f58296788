// What a row of the message log asks of the conversation body around it.
import { createContext } from 'preact';
import { useContext } from 'preact/hooks';
import type { ChatEntry } from './chatTypes';

export type MenuKind = 'react' | 'report';

export interface OpenMenu {
  id: number;
  kind: MenuKind;
}

export interface LogActions {
  // Opens the menu, or closes it when it is the one open.
  toggleMenu: (id: number, kind: MenuKind) => void;
  closeMenu: () => void;
  reply: (message: ChatEntry) => void;
  copy: (text: string) => void;
  quote: (id: number) => void;
  imageLoaded: () => void;
}

export const LogActionsContext = createContext<LogActions | null>(null);

export function useLogActions(): LogActions {
  const actions = useContext(LogActionsContext);
  if (actions === null) throw new Error('useLogActions hors du journal');
  return actions;
}
