// The game bridge under load: once the test game is launched and linked, it pushes 2,000
// chat lines a second (each the public conversation with its last five messages, about
// 1.5 KB) and one media line just under 2 MiB a second, for the given number of seconds,
// through the real bridge into the chat window, opened from the tray menu as a player does.
// Printed: the lines sent, the chat states delivered to the window (the launcher hands over
// at most one a frame, the newest) and the media lines delivered, the newest message the chat
// view shows at each sample against the newest one delivered (it keeps rendering), the
// average CPU of the launcher and its web processes together (in cores; target under 1) and
// of each, and their resident memory after the first 10 s and at the end (target: no growth
// after the first 10 s).
//
//   node bench/bridge_load.mjs <seconds>   with ORVANE_LAUNCHER, ORVANE_FAKE_WORLD and
//   ORVANE_FAKE_DESKTOP_BUS set
import { createWriteStream, writeFileSync } from 'node:fs';
import path from 'node:path';
import { once } from 'node:events';
import { isolatedEnv, launchLinkedGame, openFromTray, openOnFakeWorld, startFakeTray, stopLauncher } from '../tests/e2e/sandbox.mjs';
import { until } from '../tests/e2e/webdriver.mjs';
import { launcherProcesses, ticksPerSecond, usage } from './launcher_processes.mjs';

const seconds = Number(process.argv[2] ?? '30');
const linesPerSecond = 2000;
const batchMs = 10;

function chatLine(n) {
  const messages = [];
  for (let id = n - 4; id <= n; id++) {
    messages.push({ id, type: 'TEXT', text: `message ${id} `.padEnd(200, '·'), from: `Joueur${id % 50}`, mine: false,
      at: 1767225600000 + id, uuid: '0f4c8a3e-7b61-4a1b-9d3c-5e2f8a6b7c1d', reportable: true });
  }
  return JSON.stringify({ t: 'chat', available: true, self: 'Alex_Orvane',
    tabs: [{ id: 1, kind: 'public', unread: 0, messages }] });
}

async function writeScript(file, start) {
  const out = createWriteStream(file);
  const write = async (text) => {
    if (!out.write(text)) await once(out, 'drain');
  };
  await write(`${JSON.stringify({ t: 'chat', available: true, tabs: [] })}\n#wait ${start}\n`);
  const media = 'A'.repeat(2 * 1024 * 1024 - 200);
  let n = 1;
  for (let ms = 0; ms < seconds * 1000; ms += batchMs) {
    await write(`#at ${ms}\n`);
    if (ms % 1000 === 0) await write(`${JSON.stringify({ t: 'chat-media', key: `photo-${ms}`, data: media })}\n`);
    for (let i = 0; i < (linesPerSecond * batchMs) / 1000; i++) await write(`${chatLine(n++)}\n`);
  }
  out.end();
  await once(out, 'finish');
  return n - 1;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const sandbox = isolatedEnv();
const start = path.join(sandbox.root, 'start-load');
const script = path.join(sandbox.root, 'bridge-script');
const sent = await writeScript(script, start);
const hold = path.join(sandbox.root, 'game-may-end');
const { tray, lines: trayLines } = await startFakeTray(sandbox.env);
const { world, driver } = await openOnFakeWorld(sandbox, { FAKE_JAVA_HOLD: hold, FAKE_JAVA_BRIDGE_SCRIPT: script });
try {
  await launchLinkedGame(driver, path.join(sandbox.root, 'game'));

  // The chat window, opened from the tray menu, counts both events as they reach it.
  const item = JSON.parse(await until('the tray icon', () => trayLines.find((line) => line.includes('"registered"'))));
  await openFromTray(driver, sandbox.env, item.registered, 'Orvane Chat');
  await driver.executeAsync(`
    const done = arguments[arguments.length - 1];
    window.__load = { chat: 0, media: 0, newest: 0 };
    Promise.all([
      window.__orvane.listen('bridge-chat', (event) => {
        window.__load.chat++;
        const messages = event.payload?.tabs?.[0]?.messages ?? [];
        if (messages.length) window.__load.newest = messages[messages.length - 1].id;
      }),
      window.__orvane.listen('bridge-chat-media', () => { window.__load.media++; }),
    ]).then(() => done(true));`);
  // The newest message the chat view shows, and the newest one that reached the window.
  const shown = () => driver.execute(`
    const ids = [...(document.querySelector('.chat')?.innerText ?? '').matchAll(/message (\\d+)/g)].map((m) => Number(m[1]));
    return { shown: ids.length ? Math.max(...ids) : 0, received: window.__load.newest };`);

  const pids = launcherProcesses();
  writeFileSync(start, '');
  const first = usage(pids);
  const began = Date.now();
  await sleep(Math.min(10, seconds) * 1000);
  const tenSeconds = usage(pids);
  const samples = [tenSeconds.rssMb];
  const rendering = [await shown()];
  while (Date.now() - began < seconds * 1000) {
    await sleep(Math.min(5000, seconds * 1000 - (Date.now() - began)));
    samples.push(usage(pids).rssMb);
    rendering.push(await shown());
  }
  const end = usage(pids);
  const elapsed = (Date.now() - began) / 1000;
  await sleep(2000);
  const load = await driver.execute('return { chat: window.__load.chat, media: window.__load.media };');
  const settled = await shown();
  const coresByProcess = Object.fromEntries(Object.entries(end.ticksByProcess).map(([name, ticks]) =>
    [name, Math.round(((ticks - (first.ticksByProcess[name] ?? 0)) / ticksPerSecond / elapsed) * 100) / 100]));
  const cores = (end.ticks - first.ticks) / ticksPerSecond / elapsed;
  const growth = Math.max(...samples) - tenSeconds.rssMb;
  console.log(JSON.stringify({
    seconds: Math.round(elapsed * 10) / 10,
    chatLinesSent: sent, chatEventsDelivered: load.chat, mediaEventsDelivered: load.media,
    processes: pids.length,
    newestShownDuringTheRun: rendering, newestShownAtTheEnd: settled.shown,
    cpuCores: Math.round(cores * 100) / 100, cpuTarget: 'under 1', cpuCoresByProcess: coresByProcess,
    rssMbAtStart: Math.round(first.rssMb), rssMbAt10s: Math.round(tenSeconds.rssMb),
    rssMbAtEnd: Math.round(end.rssMb), rssMbPeakAfter10s: Math.round(Math.max(...samples)),
    rssGrowthAfter10sMb: Math.round(growth),
    rssMbOfLargeProcessesAt10s: tenSeconds.byProcess, rssMbOfLargeProcessesAtEnd: end.byProcess,
  }));
} finally {
  writeFileSync(hold, '');
  await stopLauncher(driver, sandbox);
  world.stdin.end();
  tray.stdin.end();
}
