// One typed function per core command the page calls, all through hostApi. Each resolves
// with the command's JSON result and rejects with its French error text.
import { invoke } from './hostApi';

export interface AcceptedDoc {
  id: string;
  sha256: string;
  accepted_at: number;
}

export interface LegalRecord {
  version: string;
  accepted_at: number;
  install_id: string;
  language: string;
  documents: AcceptedDoc[];
}

export interface InstallStatus {
  root: string;
  version: string | null;
  complete: boolean;
}

export type HardwareTier = 'low' | 'medium' | 'high';

export interface HardwareInfo {
  total_ram_mb: number;
  available_ram_mb: number;
  cpu_cores: number;
  cpu_brand: string;
  tier: HardwareTier;
}

// One rule of the pack's optimisation for this machine, as the core lists it.
export interface OptimizationRule {
  id: string;
  reason: string;
}

// The answer of preview_optimization: the machine's class and the rules that apply to it.
export interface OptimizationPlan {
  tier: HardwareTier;
  applied: OptimizationRule[];
}

export interface Player {
  name: string;
  uuid: string;
}

export interface DeviceCode {
  user_code: string;
  device_code: string;
  verification_uri: string;
  interval: number;
  expires_in: number;
}

export interface TelemetrySettings {
  telemetry: boolean;
  install_id: string;
  asked: boolean;
  scope: string;
}

export interface VersionInfo {
  version: string;
  date: string;
  notes: string;
}

export interface DesktopSettings {
  close_to_tray: boolean;
  notifications: boolean;
  social: boolean;
  monitor: [number, number] | null;
  opening_simple: boolean;
}

export interface SupportRequest {
  ticket: number | null;
}

export const legalStatus = () => invoke<LegalRecord | null>('legal_status');
export const legalAccept = (version: string, language: string, documents: AcceptedDoc[]) =>
  invoke<LegalRecord>('legal_accept', { version, language, documents });

export const defaultInstallDir = () => invoke<string>('default_install_dir');
export const systemProfile = () => invoke<HardwareInfo>('system_profile');
export const recommendedRam = (minMb: number) => invoke<number>('recommended_ram', { minMb });
export const previewOptimization = () => invoke<OptimizationPlan>('preview_optimization');

export const loginRestore = () => invoke<Player | null>('login_restore');
export const loginBegin = () => invoke<DeviceCode>('login_begin');
export const loginFinish = (code: DeviceCode) => invoke<Player>('login_finish', { code });
export const loginCancel = () => invoke<null>('login_cancel');
export const playerSkin = () => invoke<string | null>('player_skin');

export const telemetrySettings = () => invoke<TelemetrySettings>('telemetry_settings');
export const telemetryStart = () => invoke<null>('telemetry_start');
export const setTelemetry = (enabled: boolean, reset: boolean) =>
  invoke<TelemetrySettings>('set_telemetry', { enabled, reset });

export const listVersions = () => invoke<VersionInfo[]>('list_versions');
export const installStatus = () => invoke<InstallStatus | null>('install_status');
export const installOrUpdate = (installDir: string, version: string | null) =>
  invoke<null>('install_or_update', { installDir, version });
export const repair = () => invoke<string[]>('repair');
export const launchGame = (ramMb: number) => invoke<string | null>('launch_game', { ramMb });

export const desktopSettings = () => invoke<DesktopSettings>('desktop_settings');
export const setDesktopSettings = (settings: DesktopSettings) =>
  invoke<DesktopSettings>('set_desktop_settings', { settings });
export const setUiLang = (lang: string) => invoke<null>('set_ui_lang', { lang });

export const takeSupportRequest = () => invoke<SupportRequest | null>('take_support_request');
// Where the logs' zip was written, and whether the file manager showed it.
export interface ExportedLogs {
  path: string;
  shown: boolean;
}
export const exportLogs = () => invoke<ExportedLogs>('export_logs');

// The tool windows' own commands: the game bridge, the game status and the window's pin.
export const bridgeState = (topic: string) => invoke<unknown>('bridge_state', { topic });
export const bridgeSendCommand = (topic: string, payload: Record<string, unknown>) =>
  invoke<boolean>('bridge_send', { topic, payload });
export const gameLaunched = () => invoke<boolean>('game_launched');
export const windowPinned = () => invoke<boolean>('window_pinned');
export const setWindowPinned = (pinned: boolean) => invoke<null>('set_window_pinned', { pinned });
export const openMainWindow = () => invoke<null>('open_main_window');
