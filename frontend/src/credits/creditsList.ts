// The components of the pack, their authors and licences: the operator's own creations,
// then the components by other authors that the pack downloads. Shown as written.
import type { Localized } from '../i18n';

export interface CreditsEntry {
  id?: number;
  name: string;
  authors: readonly string[];
  kind?: 'mod' | 'shader';
  side?: 'both' | 'client';
  license: Localized;
  licenseUrl?: string | null;
  note?: Localized;
  page?: string;
  source?: string | null;
  own?: true;
}

export interface CreditsList {
  generated: string;
  minecraft: string;
  neoforge: string;
  intro: Localized;
  own: { owner: string; entries: readonly CreditsEntry[] };
  mods: readonly CreditsEntry[];
}

const allRightsReserved = { fr: 'Tous droits réservés', en: 'All rights reserved' };
const ownNote = {
  fr: 'Création de Tarnwell pour le serveur Orvane Valtrek, distribuée avec le pack.',
  en: 'Made by Tarnwell for the Orvane Valtrek server, shipped with the pack.',
};

const own = (name: string, note: Localized = ownNote): CreditsEntry => ({
  name,
  authors: ['Tarnwell'],
  license: allRightsReserved,
  note,
  own: true,
});

export const credits: CreditsList = {
  generated: '2026-10-31',
  minecraft: '26.1.2',
  neoforge: '26.1.2.112',
  intro: {
    fr: 'Le pack réunit des créations de Tarnwell et des composants d\'autres auteurs, qui gardent leurs droits et leur licence. Le launcher télécharge chaque composant tiers depuis la page de son auteur sur le site d\'hébergement des mods.',
    en: 'The pack brings together Tarnwell\'s creations and components by other authors, who keep their rights and their licence. The launcher downloads every third-party component from its author\'s page on the mod hosting site.',
  },
  own: {
    owner: 'Tarnwell',
    entries: [
      own('Orvane Core'),
      own('Orvane Chat'),
      own('Orvane Optimization'),
      own('Valtrek Boot'),
      own('Écrins de Valtrek', {
        fr: 'Pack de ressources : textures et sons du serveur.',
        en: 'Resource pack: the server\'s textures and sounds.',
      }),
      own('Réglages Orvane', {
        fr: 'Fichiers de configuration du pack.',
        en: 'The pack\'s configuration files.',
      }),
      own('Cartes de saison', {
        fr: 'Cartes et points de repère de la saison.',
        en: 'Maps and landmarks of the season.',
      }),
    ],
  },
  mods: [
    {
      name: 'NeoForge',
      authors: ['The NeoForged project'],
      kind: 'mod',
      side: 'both',
      license: 'LGPL-2.1-only',
      licenseUrl: 'https://www.gnu.org/licenses/old-licenses/lgpl-2.1.html',
      note: null,
      page: 'https://neoforged.net/',
      source: 'https://github.com/neoforged/NeoForge',
    },
  ],
};
