// What the game publishes on the `chat` topic, as the chat window reads it.

export interface ChatTopic {
  available?: boolean;
  tabs?: Conversation[];
  maxLength?: number;
  self?: string;
  map?: unknown;
  vanish?: unknown;
}

export interface Conversation {
  id: number;
  kind: string;
  name?: string;
  unread?: number;
  messages?: ChatEntry[];
}

export interface Chip {
  label: string;
  color: string;
}

export interface Reaction {
  item: string;
  count: number;
  mine?: boolean;
}

export interface ChatEntry {
  id: number;
  // TEXT, IMAGE or SYSTEM.
  type: string;
  text: string;
  from: string;
  mine?: boolean;
  at: number;
  uuid?: string;
  grade?: Chip;
  badges?: Chip[];
  reply?: { id: number; from: string; text: string };
  reactions?: Reaction[];
  reportable?: boolean;
}
