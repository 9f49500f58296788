import type { DeviceCode, HardwareInfo, InstallStatus, LegalRecord, OptimizationPlan, Player, VersionInfo } from '../commands';
import type { UpdateOffer } from '../hostApi';
import type { Message } from '../i18n';
import type { UninstallReport } from '../pageCommands';
import type { DocumentHashes } from '../legal/documentHash';

export type Page = 'home' | 'optimize' | 'shop' | 'settings';

// A crash of the game, or a request for the logs from support (`support` set).
export interface CrashPayload {
  code: number | null;
  report: string | null;
  summary: string[];
  support?: { ticket: number | null };
}

// Everything the launcher window knows. `undefined` means "not loaded yet" where the
// difference from null matters (the legal record, the fingerprints, the consent answer).
export interface LauncherState {
  booting: boolean;
  legalRecord: LegalRecord | null | undefined;
  documentHashes: DocumentHashes | undefined;
  installed: InstallStatus | null;
  installDir: string;
  profile: HardwareInfo | null;
  ramMb: number;
  recommendedRam: number;
  // The last answer of the optimisation preview, kept while the window lives.
  plan: OptimizationPlan | null;
  player: Player | null;
  signingIn: boolean;
  device: DeviceCode | null;
  loginError: string;
  telemetry: boolean;
  asked: boolean | undefined;
  busy: boolean;
  errorText: string;
  installing: boolean;
  shownPercent: number;
  installStage: string;
  launching: boolean;
  // A game runs (the window was brought back during it); Play is then off.
  gameRunning: boolean;
  // The error text of the last refused launch, taken off the notice when the game ends.
  launchRefusal: string;
  latestVersion: string | null;
  pendingUpdate: UpdateOffer | null;
  updating: boolean;
  updatePct: number | null;
  // Why the launcher's update failed, as the host or the core wrote it; shown in the error
  // notice when nothing else is.
  updateFailure: string;
  social: boolean;
  currentPage: Page;
  backgroundIndex: number;
  crash: CrashPayload | null;
  readTab: number | null;
  versions: VersionInfo[];
  chosen: string;
  // The outcome of the last repair or removal of added mods.
  repairMsg: Message | null;
  report: UninstallReport | null;
}

export const initialState: LauncherState = {
  booting: true,
  legalRecord: undefined,
  documentHashes: undefined,
  installed: null,
  installDir: '',
  profile: null,
  ramMb: 4096,
  recommendedRam: 4096,
  plan: null,
  player: null,
  signingIn: false,
  device: null,
  loginError: '',
  telemetry: false,
  asked: undefined,
  busy: false,
  errorText: '',
  installing: false,
  shownPercent: 0,
  installStage: 'stage.prepare',
  launching: false,
  gameRunning: false,
  launchRefusal: '',
  latestVersion: null,
  pendingUpdate: null,
  updating: false,
  updatePct: null,
  updateFailure: '',
  social: false,
  currentPage: 'home',
  backgroundIndex: 0,
  crash: null,
  readTab: null,
  versions: [],
  chosen: '',
  repairMsg: null,
  report: null,
};

export type Patch = Partial<LauncherState> | ((state: LauncherState) => Partial<LauncherState>);

// The window's state with synchronous reads, so that an action that awaits reads what is
// current when it resumes, not what it saw when it started.
export interface Store {
  get: () => LauncherState;
  set: (patch: Patch) => void;
  subscribe: (listener: (state: LauncherState) => void) => () => void;
}

export function createStore(initial: LauncherState = initialState): Store {
  let state = initial;
  const listeners = new Set<(state: LauncherState) => void>();
  return {
    get: () => state,
    set: (patch) => {
      state = { ...state, ...(typeof patch === 'function' ? patch(state) : patch) };
      for (const listener of listeners) listener(state);
    },
    subscribe: (listener) => {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
  };
}
