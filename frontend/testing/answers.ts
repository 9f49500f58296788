// The fake host's answers for a new player on a fresh machine; each test changes what it
// needs. Every command not listed fails as one not built yet does.
import type { Answer } from './fakeHost';

export const player = { name: 'Alex', uuid: '00000000-0000-0000-0000-000000000001' };

export const freshAnswers: Record<string, Answer | Answer[]> = {
  legal_status: { value: null },
  default_install_dir: { value: '/home/alex/.local/share/Orvane Valtrek' },
  system_profile: { value: { total_ram_mb: 16384, available_ram_mb: 9000, cpu_cores: 8, cpu_brand: 'Test CPU', tier: 'high' } },
  recommended_ram: { value: 8192 },
  login_restore: { value: null },
  telemetry_settings: { value: { telemetry: false, install_id: 'i', asked: false, scope: '' } },
  telemetry_start: { value: null },
  list_versions: { value: [{ version: '7.2.0', date: '2026-10-20', notes: '' }] },
  install_status: { value: null },
  desktop_settings: { value: { close_to_tray: false, notifications: true, social: false, monitor: null, opening_simple: false } },
  take_support_request: { value: null },
  game_launched: { value: false },
  set_ui_lang: { value: null },
  'plugin:updater|check': { value: null },
};
