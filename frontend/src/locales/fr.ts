export const fr: Readonly<Record<string, string>> = {
  'win.minimize': 'Réduire',
  'win.close': 'Fermer',
  'boot.loading': 'Chargement…',
  'tool.chat': 'Discussion',
  'tool.optimization': 'Optimisation',
};
