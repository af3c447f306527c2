// Shared by the browser build's tests: paths, traces, the match script, and a
// headless Chromium on a page served from 127.0.0.1.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import test from 'node:test';
import { createRequire } from 'node:module';
import { startServer } from '../serve.mjs';

export const WEB = process.env.ZORBO_WEB_BUILD || path.resolve('build-web');
export const NATIVE = process.env.ZORBO_NATIVE_BUILD || path.resolve('build');
export const SITE = path.join(WEB, 'site');

export function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), name + '-'));
}

// One JSON object per line.
export function parseTrace(text) {
  return text.split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
}

export const values = (trace, ev, field, where, is) =>
  trace.filter((e) => e.ev === ev && (where === undefined || String(e[where]) === is)).map((e) => e[field]);

// Both players fire whenever their hook may be ready, until just before the
// clock runs out; then the ad is closed and the result card sends them home.
// With `until`, only the start of the match, its grabs up to that frame.
export function matchScript(until = null) {
  let s = '30 click PlayerVsPlayer\n60 click P1Select\n62 click P2Select\n';
  for (let f = 100; f < (until ?? 3600); f += 15) s += `${f} click P1Grab\n${f + 7} click P2Grab\n`;
  return until === null ? s + '3800 click AdClose\n3830 click Home\n' : s;
}

// Runs the game headless, natively or under Node; returns {status, stderr, trace}.
export function runHeadless(kind, args, dir) {
  const traceFile = path.join(dir, `${kind}.jsonl`);
  const full = [...args, '--trace', traceFile, '--data-dir', path.join(dir, `${kind}-data`)];
  const r = kind === 'native'
    ? spawnSync(path.join(NATIVE, 'zorbo'), full, { encoding: 'utf8', env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' } })
    : spawnSync(process.execPath, [path.join(WEB, 'cmake', 'zorbo_node.js'), ...full], { encoding: 'utf8' });
  const trace = fs.existsSync(traceFile) ? parseTrace(fs.readFileSync(traceFile, 'utf8')) : [];
  return { status: r.status, stderr: r.stderr || '', trace };
}

// ---- the browser

export function chromiumFlags() {
  const flags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic', '--no-first-run',
    '--autoplay-policy=no-user-gesture-required'];
  return flags;
}

function chromium() {
  if (!process.env.ZORBO_CHROMIUM) throw new Error('no chromium on PATH (set ZORBO_CHROMIUM)');
  const require = createRequire(import.meta.url);
  return require(process.env.ZORBO_PLAYWRIGHT || 'playwright-core').chromium;
}

export async function launchBrowser() {
  return chromium().launch({ executablePath: process.env.ZORBO_CHROMIUM, headless: true, args: chromiumFlags() });
}

// A browser with a profile of its own on disk (not incognito): what a page
// needs to be installable.
export async function launchWithProfile(dir, options = {}) {
  return chromium().launchPersistentContext(dir, {
    executablePath: process.env.ZORBO_CHROMIUM, headless: true, args: chromiumFlags(), ...options });
}

export async function serveSite() {
  if (!fs.existsSync(path.join(SITE, 'index.html'))) throw new Error(`no page in ${SITE}: run make web`);
  return startServer(SITE, { port: 0 });
}

// The served site and one headless Chromium, shared by a test file's tests:
// started before the first and closed after the last. Read `browser` and
// `url` inside the tests.
export function siteAndBrowser() {
  const env = { site: null, browser: null, url: null };
  test.before(async () => {
    env.site = await serveSite();
    env.url = env.site.url;
    env.browser = await launchBrowser();
  });
  test.after(async () => {
    if (env.browser) await env.browser.close();
    if (env.site) await env.site.close();
  });
  return env;
}

// A page in a context of its own; `errors` collects what the page throws.
export async function openPage(browser, contextOptions) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  return { context, page, errors };
}

// The two phones of the tests and the benchmark: a tall one and a small one.
export const PHONES = [
  { name: '390x844', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
  { name: '360x640', viewport: { width: 360, height: 640 }, deviceScaleFactor: 2 },
];
export const phoneContext = (phone) => ({ viewport: phone.viewport, deviceScaleFactor: phone.deviceScaleFactor,
  hasTouch: true, isMobile: true });

// The page's address with the game's flags and an input script.
export function pageUrl(base, args = [], script = null) {
  const q = new URLSearchParams();
  for (const a of args) q.append('arg', a);
  if (script !== null) q.set('script', script);
  const s = q.toString();
  return base + (s ? '?' + s : '');
}

// The trace the page's game writes into its in-memory file system. Each call
// reads only the whole lines written since the last one on that page (a
// reloaded page starts again): reading and passing the whole file every time
// costs the page's thread more as the trace grows, hundreds of ms at a slowed
// CPU, and the walk would measure its own reads.
const traces = new WeakMap();
export async function pageTrace(page) {
  const { fresh, text } = await page.evaluate(() => {
    const read = window.zorboTraceRead || (window.zorboTraceRead = { off: 0 });
    let fresh = read.off === 0, size = 0;
    try {
      size = Module.FS.stat('/trace.jsonl').size;
    } catch {
      return { fresh, text: '' };
    }
    if (size < read.off) {
      read.off = 0;
      fresh = true;
    }
    if (size === read.off) return { fresh, text: '' };
    const bytes = new Uint8Array(size - read.off);
    const f = Module.FS.open('/trace.jsonl', 'r');
    try {
      Module.FS.read(f, bytes, 0, bytes.length, read.off);
    } finally {
      Module.FS.close(f);
    }
    const end = bytes.lastIndexOf(10) + 1;  // whole lines only
    read.off += end;
    return { fresh, text: new TextDecoder().decode(bytes.subarray(0, end)) };
  });
  let events = traces.get(page);
  if (!events || fresh) traces.set(page, (events = []));
  for (const e of parseTrace(text)) events.push(e);
  return events.slice();
}

// Waits in real time (virtual time starves IndexedDB) until test(trace) holds.
export async function waitForTrace(page, test, what, timeoutMs = 300000) {
  const end = Date.now() + timeoutMs;
  let trace = [];
  while (Date.now() < end) {
    trace = await pageTrace(page);
    if (test(trace)) return trace;
    await page.waitForTimeout(250);
  }
  const last = trace.length ? JSON.stringify(trace[trace.length - 1]) : 'no trace';
  throw new Error(`timed out waiting for ${what} (last event: ${last})`);
}

export const lastFrame = (trace) => (trace.length ? trace[trace.length - 1].f : -1);

// Colour spread of a PNG screenshot, measured by the browser itself.
export async function shotStats(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    let n = 0, m = 0, v = 0;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) {
      const y = 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];
      colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      m += y; v += y * y; ++n;
    }
    m /= n;
    return { width: img.width, height: img.height, spread: Math.sqrt(v / n - m * m), colours: colours.size };
  }, png.toString('base64'));
}

// ---- a phone's first visit

// DevTools' "Fast 3G" (the shared link Lighthouse's mobile run also models),
// and its CPU slowed four times.
export const FAST_3G = { offline: false, latency: 562.5, downloadThroughput: (1.6 * 1024 * 1024 / 8) * 0.9,
  uploadThroughput: (750 * 1024 / 8) * 0.9 };

// Tap Shop as soon as the title plays, then home, then a two-player match.
// The scenes wait for their files: no frame runs meanwhile, so the script's
// frames count from each scene's entry.
export const EARLY_WALK = '1 click Shop\n60 click Home\n90 click PlayerVsPlayer\n120 click P1Select\n' +
  '122 click P2Select\n200 click P1Grab\n215 click P2Grab\n';

// A first visit (empty cache) of a phone on the slow link: compressed bytes
// and seconds until the title's first frame, then the early walk until the
// match has run `matchFrames`; after the title's first frame was drawn, the
// longest gap between animation frames and the longest task of the page's
// main thread (the browser's own count, tasks over 50 ms), and the scenes
// that waited for files.
// With `cpuRate` 1 and `taskTimes`, also the longest thread time of a main
// thread task (from the browser's trace): what the CPU spent on it, which
// the machine's other work does not stretch as it stretches the task's span.
// `categories` are the browser trace's (with `taskTimes`), whose events come
// back as `events` (bench/web/walk_profile.mjs adds the CPU profiler's).
export async function firstVisitWalk(context, base, { throttle = true, cpuRate = 4, taskTimes = false,
  matchFrames = 300, categories = ['toplevel'] } = {}) {
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  if (throttle) {
    await cdp.send('Network.emulateNetworkConditions', FAST_3G);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuRate });
  }
  const bytes = new Map();
  cdp.on('Network.loadingFinished', (e) => bytes.set(e.requestId, e.encodedDataLength));
  // Every animation frame's time from the one after the title's first frame
  // (the game's first draw call, and the page told that its frame is out:
  // the frames before it make it ready under the page's progress), and the
  // main thread's long tasks.
  await page.addInitScript(() => {
    window.frameTimes = [];
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.longTasks.push({ start: e.startTime, ms: e.duration });
    }).observe({ type: 'longtask', buffered: true });
    for (const gl of [WebGLRenderingContext, WebGL2RenderingContext]) {
      for (const name of ['drawArrays', 'drawElements']) {
        const draw = gl.prototype[name];
        gl.prototype[name] = function (...a) {
          if (window.firstDrawAt === undefined) window.firstDrawAt = performance.now();
          return draw.apply(this, a);
        };
      }
    }
    const tick = (now) => {
      const out = window.Module && (window.Module.shown || !('onFirstFrame' in window.Module));
      if (window.titleAt === undefined && window.firstDrawAt !== undefined && now > window.firstDrawAt && out) {
        window.titleAt = now;
        performance.mark('zorbo: title frame');
      }
      if (window.titleAt !== undefined) window.frameTimes.push(now);
      requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  });
  const start = Date.now();
  await page.goto(pageUrl(base, ['--trace', '/trace.jsonl', '--lang', 'English'], EARLY_WALK), { waitUntil: 'commit' });
  // The player taps the page as it loads: a browser turns sound on with a
  // tap (the script's presses are none), and the page makes its audio context then.
  await page.waitForFunction(() => window.Module !== undefined, null, { timeout: 300000, polling: 50 });
  await page.mouse.click(5, 5);
  // The bytes when the game starts, before the background download does.
  await page.waitForFunction(() => window.Module && window.Module.started, null, { timeout: 300000, polling: 50 });
  const toTitle = { ms: Date.now() - start, bytes: [...bytes.values()].reduce((a, b) => a + b, 0) };
  await page.waitForFunction(() => window.titleAt !== undefined, null, { timeout: 300000, polling: 50 });
  // The trace's clock against the page's: ms from the title's first frame at the mark "zorbo: clock".
  let clockMs = null;
  if (taskTimes) {
    await context.browser().startTracing(page, { categories });
    clockMs = await page.evaluate(() => {
      performance.mark('zorbo: clock');
      return performance.now() - window.titleAt;
    });
  }
  const t = await waitForTrace(page, (tr) => values(tr, 'scene', 'name').includes('PlayerVsPlayer') &&
    lastFrame(tr) >= 120 + matchFrames, 'the match of the early walk', 600000);
  const gaps = await page.evaluate(() => {
    let longest = 0;
    const gaps = [];
    for (let i = 1; i < window.frameTimes.length; ++i) {
      const ms = window.frameTimes[i] - window.frameTimes[i - 1];
      longest = Math.max(longest, ms);
      if (ms > 100) gaps.push({ at: window.frameTimes[i - 1] - window.titleAt, ms });
    }
    // A task that began before the title's first frame was out is the page's start.
    const tasks = window.longTasks.filter((k) => k.start >= window.titleAt).map((k) => k.ms);
    return { longest, gaps, frames: window.frameTimes.length, longestTask: Math.max(0, ...tasks), tasks: tasks.length };
  });
  if (throttle) await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  let longestTaskCpuMs = null, taskCpuMs = null, events = null;
  if (taskTimes) {
    events = JSON.parse((await context.browser().stopTracing()).toString()).traceEvents;
    const main = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain')
      .map((e) => `${e.pid}:${e.tid}`));
    // Tasks begun before the trace started (the title's first frame) are left out.
    // (A loop, not Math.min(...): a long trace has more events than a call takes arguments.)
    let from = Infinity;
    for (const e of events) if (e.ph === 'X') from = Math.min(from, e.ts + e.dur);
    const cpu = events.filter((e) => e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask' && e.ts >= from &&
      main.has(`${e.pid}:${e.tid}`)).map((e) => (e.tdur || 0) / 1000);
    taskCpuMs = cpu.sort((a, b) => b - a).slice(0, 10);
    longestTaskCpuMs = taskCpuMs.length ? taskCpuMs[0] : 0;
  }
  return { page, toTitle, longestGapMs: gaps.longest, gapsOver100Ms: gaps.gaps, events, clockMs,
    longestTaskMs: gaps.longestTask, longestTaskCpuMs, taskCpuMs, longTasks: gaps.tasks,
    frames: gaps.frames, waited: t.filter((e) => e.ev === 'scene_wait').map((e) => e.name), trace: t };
}

// The main thread's tasks of one start of the page, unthrottled, from the
// browser's trace: [{at, ms, cpuMs}] (ms from the navigation; cpuMs is the
// thread's CPU time, which the machine's other work does not stretch), the
// page's "zorbo: ..." marks [{at, name}], and when the game's first draw
// call came (`firstDraw`). The trace runs on for `settleMs` after it.
export async function startTasks(browser, url, { settleMs = 1000 } = {}) {
  const { context, page, errors } = await openPage(browser, phoneContext(PHONES[0]));
  await page.addInitScript(() => {
    for (const gl of [WebGLRenderingContext, WebGL2RenderingContext]) {
      for (const name of ['drawArrays', 'drawElements']) {
        const draw = gl.prototype[name];
        gl.prototype[name] = function (...a) {
          if (window.firstDrawAt === undefined) {
            window.firstDrawAt = performance.now();
            performance.mark('zorbo: first draw call');
          }
          return draw.apply(this, a);
        };
      }
    }
  });
  await browser.startTracing(page, { categories: ['toplevel', 'blink.user_timing'] });
  await page.goto(url);
  await page.waitForFunction(() => window.firstDrawAt !== undefined, null, { timeout: 120000, polling: 50 });
  await page.waitForTimeout(settleMs);
  const events = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
  await context.close();
  const main = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain')
    .map((e) => `${e.pid}:${e.tid}`));
  const onMain = (e) => main.has(`${e.pid}:${e.tid}`);
  const nav = events.find((e) => e.name === 'navigationStart' && onMain(e));
  const t0 = nav ? nav.ts : Math.min(...events.filter((e) => e.ts).map((e) => e.ts));
  const tasks = events.filter((e) => e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask' && onMain(e))
    .map((e) => ({ at: (e.ts - t0) / 1000, ms: e.dur / 1000, cpuMs: (e.tdur || 0) / 1000 }))
    .sort((a, b) => a.at - b.at);
  const marks = events.filter((e) => /^zorbo: /.test(e.name) && onMain(e) && e.ph !== 'e')
    .map((e) => ({ at: (e.ts - t0) / 1000, name: e.name })).sort((a, b) => a.at - b.at);
  const firstDraw = (marks.find((m) => m.name === 'zorbo: first draw call') || {}).at;
  return { tasks, marks, firstDraw, errors };
}
