export const en: Readonly<Record<string, string>> = {
  'win.minimize': 'Minimize',
  'win.close': 'Close',
  'boot.loading': 'Loading…',
  'tool.chat': 'Chat',
  'tool.optimization': 'Optimization',
};
