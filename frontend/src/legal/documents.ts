// The legal documents the player accepts, as the page ships them. Their fingerprints are
// what the core stores: changing any text, title, acceptance sentence or link here makes
// the launcher ask every player who accepted that language again.

export interface LegalLink {
  label: string;
  url: string;
}

export interface LegalParagraph {
  h?: string;
  p: string;
}

export interface LegalDocument {
  id: string;
  title: string;
  accept: string;
  links?: LegalLink[];
  paragraphs: LegalParagraph[];
}

// The version of the whole set; sent with every acceptance and required by the gate.
export const legalVersion = '2026-10-26.1';

const site = 'https://orvane-valtrek.fr';

const courtesy =
  'This English text is a courtesy translation. In case of any discrepancy between this translation and the French version, the French version prevails.';

const fr: LegalDocument[] = [
  {
    id: 'eula',
    title: 'Minecraft : EULA',
    accept: "J'ai lu et j'accepte le contrat de licence utilisateur final de Minecraft.",
    links: [
      { label: 'Contrat de licence de Minecraft', url: 'https://www.minecraft.net/fr-fr/eula' },
      { label: "Règles d'utilisation de Minecraft", url: 'https://www.minecraft.net/fr-fr/usage-guidelines' },
    ],
    paragraphs: [
      { p: "Orvane Valtrek est un serveur communautaire indépendant. Il n'est ni approuvé ni associé à Mojang Studios ou Microsoft." },
      { h: 'Votre licence du jeu', p: "Pour jouer, vous devez posséder une licence de Minecraft : Java Edition liée à votre compte Microsoft. Vous avez accepté le contrat de licence de l'éditeur en achetant le jeu ; il continue de s'appliquer lorsque vous jouez avec ce launcher." },
      { h: 'Ce que fait le launcher', p: "Le launcher télécharge les fichiers officiels du jeu depuis les serveurs de l'éditeur et ne les modifie pas. Les mods du pack sont ajoutés à côté, dans votre dossier d'installation." },
      { h: 'Usage commercial', p: "Les achats proposés par le serveur sont purement cosmétiques et respectent les règles d'utilisation de l'éditeur : ils ne donnent aucun avantage de jeu." },
    ],
  },
  {
    id: 'cgu',
    title: "Conditions d'utilisation",
    accept: "J'ai lu et j'accepte les conditions d'utilisation du launcher.",
    links: [
      { label: "Conditions d'utilisation sur le site", url: `${site}/cgu` },
      { label: 'Mentions légales', url: `${site}/mentions-legales` },
    ],
    paragraphs: [
      { h: 'Objet', p: "Ces conditions encadrent l'utilisation du launcher Orvane Valtrek, qui installe, met à jour et lance le jeu avec le pack du serveur." },
      { h: 'Licence', p: "Le launcher vous est fourni gratuitement pour un usage personnel. Vous ne pouvez ni le revendre, ni le modifier pour contourner ses vérifications, ni le distribuer sous une autre forme que celle publiée par l'équipe." },
      { h: 'Votre compte', p: 'Vous vous connectez avec votre compte Microsoft. Vous êtes responsable de ce qui est fait avec votre compte sur le serveur.' },
      { h: 'Disponibilité', p: "L'équipe fait de son mieux pour que le launcher et le serveur fonctionnent, sans pouvoir le garantir. Une mise à jour peut être nécessaire pour continuer à jouer." },
      { h: 'Modifications', p: "Si ces conditions changent, le launcher vous les présentera de nouveau avant que vous puissiez jouer." },
    ],
  },
  {
    id: 'privacy',
    title: 'Confidentialité',
    accept: "J'ai lu la politique de confidentialité et j'accepte le traitement décrit.",
    links: [{ label: 'Politique de confidentialité sur le site', url: `${site}/confidentialite` }],
    paragraphs: [
      { h: 'Données de connexion', p: "Votre jeton de connexion Microsoft est conservé dans le trousseau sécurisé de votre système, jamais dans un fichier en clair. Votre mot de passe n'est jamais vu par le launcher." },
      { h: 'Données envoyées au serveur', p: "Pour vous connecter au serveur, le launcher transmet votre pseudo, votre identifiant de joueur et la version du pack installée." },
      { h: 'Statistiques', p: "Les statistiques anonymes (démarrages, installations, plantages, performances) ne sont envoyées que si vous l'acceptez. Vous pouvez changer d'avis à tout moment dans les paramètres." },
      { h: 'Vos droits', p: "Vous pouvez demander l'accès à vos données ou leur suppression en contactant l'équipe depuis le site." },
    ],
  },
  {
    id: 'rules',
    title: 'Règlement du serveur',
    accept: "J'ai lu le règlement et je m'engage à le respecter.",
    links: [{ label: 'Règlement complet sur le site', url: `${site}/reglement` }],
    paragraphs: [
      { h: 'Respect', p: "Restez courtois avec tous les joueurs. Le harcèlement, les insultes et les discriminations sont interdits." },
      { h: 'Jeu équitable', p: "Les logiciels de triche, les mods non fournis par le pack qui donnent un avantage et l'exploitation de bugs sont interdits." },
      { h: 'Constructions', p: "Ne détruisez pas et ne pillez pas les constructions des autres joueurs." },
      { h: 'Sanctions', p: "L'équipe peut avertir, suspendre ou bannir un joueur qui enfreint le règlement." },
    ],
  },
];

const en: LegalDocument[] = [
  {
    id: 'eula',
    title: 'Minecraft: EULA',
    accept: 'I have read and accept the Minecraft end-user licence agreement.',
    links: [
      { label: 'Minecraft licence agreement', url: 'https://www.minecraft.net/en-us/eula' },
      { label: 'Minecraft usage guidelines', url: 'https://www.minecraft.net/en-us/usage-guidelines' },
    ],
    paragraphs: [
      { p: courtesy },
      { p: 'Orvane Valtrek is an independent community server. It is not approved by or associated with Mojang Studios or Microsoft.' },
      { h: 'Your game licence', p: "To play, you need a Minecraft: Java Edition licence tied to your Microsoft account. You accepted the publisher's licence agreement when you bought the game; it still applies when you play with this launcher." },
      { h: 'What the launcher does', p: "The launcher downloads the official game files from the publisher's servers and does not change them. The pack's mods are added beside them, in your installation folder." },
      { h: 'Commercial use', p: "The purchases the server offers are purely cosmetic and follow the publisher's usage guidelines: they give no gameplay advantage." },
    ],
  },
  {
    id: 'cgu',
    title: 'Terms of use',
    accept: "I have read and accept the launcher's terms of use.",
    links: [
      { label: 'Terms of use on the website', url: `${site}/en/terms` },
      { label: 'Legal notice', url: `${site}/en/legal-notice` },
    ],
    paragraphs: [
      { p: courtesy },
      { h: 'Purpose', p: "These terms govern the use of the Orvane Valtrek launcher, which installs, updates and starts the game with the server's pack." },
      { h: 'Licence', p: 'The launcher is given to you free of charge for personal use. You may not sell it, change it to get around its checks, or distribute it in any form other than the one the team publishes.' },
      { h: 'Your account', p: 'You sign in with your Microsoft account. You are responsible for what is done with your account on the server.' },
      { h: 'Availability', p: 'The team does its best to keep the launcher and the server working, without being able to guarantee it. An update may be needed to keep playing.' },
      { h: 'Changes', p: 'If these terms change, the launcher will show them to you again before you can play.' },
    ],
  },
  {
    id: 'privacy',
    title: 'Privacy',
    accept: 'I have read the privacy policy and accept the processing it describes.',
    links: [{ label: 'Privacy policy on the website', url: `${site}/en/privacy` }],
    paragraphs: [
      { p: courtesy },
      { h: 'Sign-in data', p: "Your Microsoft sign-in token is kept in your system's secure keyring, never in a plain file. The launcher never sees your password." },
      { h: 'Data sent to the server', p: 'To connect you to the server, the launcher sends your player name, your player identifier and the installed pack version.' },
      { h: 'Statistics', p: 'Anonymous statistics (starts, installations, crashes, performance) are sent only if you agree. You can change your mind at any time in the settings.' },
      { h: 'Your rights', p: 'You can ask for access to your data or for its deletion by contacting the team from the website.' },
    ],
  },
  {
    id: 'rules',
    title: 'Server rules',
    accept: 'I have read the rules and agree to follow them.',
    links: [{ label: 'Full rules on the website', url: `${site}/en/rules` }],
    paragraphs: [
      { p: courtesy },
      { h: 'Respect', p: 'Be courteous to every player. Harassment, insults and discrimination are forbidden.' },
      { h: 'Fair play', p: 'Cheating software, mods not shipped by the pack that give an advantage, and bug exploits are forbidden.' },
      { h: 'Builds', p: "Do not destroy or loot other players' builds." },
      { h: 'Sanctions', p: 'The team may warn, suspend or ban a player who breaks the rules.' },
    ],
  },
];

export const legalDocuments: Readonly<Record<string, readonly LegalDocument[]>> = { fr, en };

// The documents of `lang`, else the English ones.
export function documentsFor(lang: string): readonly LegalDocument[] {
  return Object.prototype.hasOwnProperty.call(legalDocuments, lang) ? (legalDocuments[lang] ?? en) : en;
}

// The language an acceptance is made in: the page's when it has documents, else English.
export function acceptanceLanguage(lang: string): string {
  return Object.prototype.hasOwnProperty.call(legalDocuments, lang) ? lang : 'en';
}
