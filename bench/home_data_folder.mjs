// The data folder of a player who lands on the home page with Play: the legal documents
// accepted (`legalRecord`, a legal.json), the statistics question answered, and a complete
// installation of the fake world's pack version on record (no files needed: nothing to install
// or update, and the rail opens the optimize page), the game folder made below `root`.
import { copyFileSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';

export function writeHomeDataFolder(dataFolder, legalRecord, root) {
  mkdirSync(dataFolder);
  copyFileSync(legalRecord, path.join(dataFolder, 'legal.json'));
  writeFileSync(path.join(dataFolder, 'settings.json'),
    JSON.stringify({ telemetry: false, install_id: '0123456789abcdef0123456789abcdef', asked: true, scope: 2 }));
  const game = path.join(root, 'game');
  mkdirSync(game);
  writeFileSync(path.join(dataFolder, 'install.json'), JSON.stringify({
    root: game, modpack_version: '1.0.0', files: {}, owned_dirs: [], launch: { version_id: 'neoforge-1.0.0', java: 'java' }, optional: [], disabled: [],
  }));
}
