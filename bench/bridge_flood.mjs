// The game bridge under a flood: once the test game is launched and linked and both tool
// windows are open (from the tray menu, as a player opens them), it sends each topic
// ("optimization", "chat", "chat-media") at the given rate for the given time, as fast as the
// launcher reads when it falls behind (the flood then lasts longer: printed as the lines the
// launcher read a second). Meanwhile the launcher window asks `game_launched`
// every 50 ms. Printed: how long the flood took to get through and the lines sent; the
// answer times of `game_launched` in the page (max and percentiles; target: max under
// 100 ms); the launcher process's resident memory before, at its peak, at the end of the
// flood and 3 s later (target: the end within 50 MB of the start), and that of its web
// processes; the events each window received and the events the launcher says it dropped;
// and whether the link is still up (no null state reached the windows, the newest line of
// each stored topic is held, a command still reaches the game).
//
//   node bench/bridge_flood.mjs <seconds> <lines a second per topic>   with ORVANE_LAUNCHER,
//   ORVANE_FAKE_WORLD and ORVANE_FAKE_DESKTOP_BUS set
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { invokeIn, isolatedEnv, launchLinkedGame, openFromTray, openOnFakeWorld, startFakeTray, stopLauncher } from '../tests/e2e/sandbox.mjs';
import { until } from '../tests/e2e/webdriver.mjs';
import { launcherProcesses, rssMb } from './launcher_processes.mjs';

const seconds = Number(process.argv[2] ?? '30');
const perSecond = Number(process.argv[3] ?? '90000');
const total = Math.floor((perSecond * seconds * 1000) / 1000);
const probeEveryMs = 50;

// One line of each topic, "{n}" numbering it (fake_java's flood templates), about 250, 450
// and 300 bytes.
const optimizationLine = (fps) => `{"t":"optimization","measured":true,"fps":${fps},"target":60,"inWorld":true,` +
  '"enabled":true,"tier":1,"choice":"AUTO","level":0,"maxLevel":5,"steps":[],"bottleneck":"none",' +
  '"situation":"world","cpu":"Processeur 8 cœurs","gpu":"Carte graphique","ram":16}';
const chatLine = (id) => '{"t":"chat","available":true,"self":"Alex_Orvane","tabs":[{"id":1,"kind":"public",' +
  `"unread":0,"messages":[{"id":${id},"type":"TEXT","text":"${'message '.padEnd(200, '·')}","from":"Joueur7",` +
  '"mine":false,"at":1767225600000,"uuid":"0f4c8a3e-7b61-4a1b-9d3c-5e2f8a6b7c1d","reportable":true}]}]}';
const mediaLine = (key) => `{"t":"chat-media","key":"photo-${key}","data":"${'QUJD'.repeat(60)}"}`;
const finalFps = -1;

const percentile = (sorted, p) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))] : null);
const round = (value) => (value === null ? null : Math.round(value * 10) / 10);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Counts, in the window the driver is on, the events of its view's topics, the null states
// and the newest numbered line.
async function countEvents(driver, events) {
  await driver.executeAsync(`
    const done = arguments[arguments.length - 1];
    window.__flood = {};
    Promise.all(arguments[0].map((event) => {
      window.__flood[event] = { received: 0, nulls: 0, newest: null };
      return window.__orvane.listen(event, ({ payload }) => {
        const seen = window.__flood[event];
        seen.received++;
        if (payload === null) seen.nulls++;
        else seen.newest = payload.fps ?? payload.tabs?.[0]?.messages?.[0]?.id ?? payload.key;
      });
    })).then(() => done(true));`, [events]);
}

const sandbox = isolatedEnv();
const start = path.join(sandbox.root, 'start-flood');
const script = path.join(sandbox.root, 'bridge-script');
writeFileSync(script, [optimizationLine(0), chatLine(0), `#wait ${start}`, `#flood ${perSecond} ${seconds * 1000}`,
  optimizationLine('{n}'), chatLine('{n}'), mediaLine('{n}'), '#end', optimizationLine(finalFps), ''].join('\n'));
const hold = path.join(sandbox.root, 'game-may-end');
const { tray, lines: trayLines } = await startFakeTray(sandbox.env);
const { world, driver } = await openOnFakeWorld(sandbox, { FAKE_JAVA_HOLD: hold, FAKE_JAVA_BRIDGE_SCRIPT: script });
try {
  await launchLinkedGame(driver, path.join(sandbox.root, 'game'));
  const main = await driver.command('GET', '/window');
  const item = JSON.parse(await until('the tray icon', () => trayLines.find((line) => line.includes('"registered"'))));
  const windows = {};
  for (const [label, title, events] of [['chat', 'Orvane Chat', ['bridge-chat', 'bridge-chat-media']],
    ['optimization', 'Orvane Optimization', ['bridge-optimization']]]) {
    windows[label] = await openFromTray(driver, sandbox.env, item.registered, title);
    await countEvents(driver, events);
  }
  await driver.command('POST', '/window', { handle: main });

  const pids = launcherProcesses();
  const webPids = pids.slice(1);
  const webRss = () => webPids.reduce((sum, pid) => sum + (rssMb(pid) ?? 0), 0);
  const rssAtStart = rssMb(pids[0]);
  const webRssAtStart = webRss();
  let rssPeak = rssAtStart;
  let webRssPeak = webRssAtStart;
  const answers = [];
  const roundTrips = [];
  writeFileSync(start, '');
  const began = Date.now();
  let floodSeconds = null;
  // Bounded: a launcher that cannot read the flood in six times its length fails the run.
  const limit = began + seconds * 6000 + 60000;
  for (let probe = 0; floodSeconds === null; probe++) {
    if (Date.now() > limit) throw new Error('the flood did not get through in time');
    const sent = Date.now();
    const ms = await driver.executeAsync(`
      const done = arguments[arguments.length - 1];
      const asked = performance.now();
      window.__orvane.invoke('game_launched').then(() => done(performance.now() - asked), (error) => done(String(error)));`);
    if (typeof ms !== 'number') throw new Error(`game_launched: ${ms}`);
    answers.push(ms);
    roundTrips.push(Date.now() - sent);
    if (probe % 10 === 0) {
      rssPeak = Math.max(rssPeak, rssMb(pids[0]));
      webRssPeak = Math.max(webRssPeak, webRss());
      const held = await invokeIn(driver, 'bridge_state', { topic: 'optimization' });
      if (held.value?.fps === finalFps) floodSeconds = (Date.now() - began) / 1000;
    }
    await sleep(Math.max(0, probeEveryMs - (Date.now() - sent)));
  }
  const rssAtEnd = rssMb(pids[0]);
  const webRssAtEnd = webRss();
  await sleep(3000);
  const rssSettled = rssMb(pids[0]);
  const webRssSettled = webRss();

  // The link is up: the newest chat is the flood's last, and a command still reaches the game.
  const chat = (await invokeIn(driver, 'bridge_state', { topic: 'chat' })).value;
  const commandTaken = (await invokeIn(driver, 'bridge_send', { topic: 'optimization', payload: { op: 'noop' } })).value;
  const received = {};
  for (const [label, handle] of Object.entries(windows)) {
    await driver.command('POST', '/window', { handle });
    received[label] = await driver.execute('return window.__flood;');
  }
  const dropped = driver.stderrText().split('\n').filter((line) => line.includes('événements en retard abandonnés'));

  const sorted = [...answers].sort((a, b) => a - b);
  const nulls = Object.values(received).flatMap((topics) => Object.values(topics)).reduce((sum, seen) => sum + seen.nulls, 0);
  const linkUp = nulls === 0 && chat?.tabs?.[0]?.messages?.[0]?.id === total && commandTaken === true;
  console.log(JSON.stringify({
    linesPerSecondPerTopic: perSecond, linesSentPerTopic: total, floodSeconds: round(floodSeconds),
    linesReadPerSecondPerTopic: Math.round(total / floodSeconds),
    gameLaunched: {
      probes: answers.length, maxMs: round(sorted[sorted.length - 1]), p50Ms: round(percentile(sorted, 50)),
      p95Ms: round(percentile(sorted, 95)), p99Ms: round(percentile(sorted, 99)),
      maxDriverRoundTripMs: Math.max(...roundTrips), target: 'max under 100 ms',
    },
    launcherRssMb: {
      start: Math.round(rssAtStart), peak: Math.round(rssPeak), endOfFlood: Math.round(rssAtEnd),
      threeSecondsLater: Math.round(rssSettled), target: 'end within 50 MB of the start',
    },
    webProcessesRssMb: {
      start: Math.round(webRssAtStart), peak: Math.round(webRssPeak), endOfFlood: Math.round(webRssAtEnd),
      threeSecondsLater: Math.round(webRssSettled),
    },
    received, droppedAsTheLauncherSays: dropped, linkUp,
  }));
} finally {
  writeFileSync(hold, '');
  await stopLauncher(driver, sandbox);
  world.stdin.end();
  tray.stdin.end();
}
