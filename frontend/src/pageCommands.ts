// The core commands of the settings, friends, news and shop pages, typed as the page reads
// them; each resolves with the command's JSON result and rejects with its French text.
import { invoke } from './hostApi';

export interface OptionalMod {
  path: string;
  id: string;
  // Per language code: {name, description}.
  texts?: unknown;
  enabled: boolean;
}

export interface MovePlan {
  target: string;
  needed: number;
  free: number | null;
  same_disk: boolean;
}

export interface MoveResult {
  root: string;
  leftover: string | null;
}

export interface UninstallReport {
  removed_files: number;
  kept_user_data: number;
  removed_dirs: number;
  errors: string[];
}

export interface VanishChoice {
  admin: boolean;
  enabled: boolean;
}

export interface Monitor {
  name: string;
  x: number;
  y: number;
  width: number;
  height: number;
  primary: boolean;
}

export const optionalMods = () => invoke<OptionalMod[]>('optional_mods');
export const setModEnabled = (path: string, enabled: boolean) => invoke<null>('set_mod_enabled', { path, enabled });
export const movePlan = (picked: string) => invoke<MovePlan>('move_plan', { picked });
export const moveInstall = (picked: string) => invoke<MoveResult>('move_install', { picked });
export const openInstallDir = () => invoke<null>('open_install_dir');
export const uninstall = (purgeUserData: boolean) => invoke<UninstallReport>('uninstall', { purgeUserData });
export const removeForeignMods = () => invoke<string[]>('remove_foreign_mods');
export const vanishChoice = () => invoke<VanishChoice>('vanish_choice');
export const setVanish = (enabled: boolean) => invoke<VanishChoice>('set_vanish', { enabled });
export const logout = () => invoke<null>('logout');
export const monitors = () => invoke<Monitor[]>('monitors');
export const operatorDomain = () => invoke<string>('operator_domain');

// Hub documents, passed on unchanged by the core: read with the guards of their pages.
export const friends = () => invoke<unknown>('friends');
export const launcherFeed = (lang: string) => invoke<unknown>('launcher_feed', { lang });
export const shopCatalog = () => invoke<unknown>('shop_catalog');
export const shopGrades = () => invoke<unknown>('shop_grades');
export const shopBuy = (item: string) => invoke<null>('shop_buy', { item });
