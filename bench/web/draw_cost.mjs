// The cost of drawing in headless Chromium on its software GPU, as a phone
// sees it (no network slowing; the site is served from this machine):
//  - the title's first frame: the animation-frame callback that makes the
//    first draw call, its length and what the GL calls in it took (shader
//    compiles, texture uploads, draws), at CPU 1x and 4x (390x844 at scale 3),
//    the median of ZORBO_DRAW_RUNS page loads (3);
//  - the Shop's entry: the longest callback from the tap to 1 s after it;
//  - on both phone sizes, the title and a two-player match: frames a second
//    (median and slowest one-second window), main-thread time per frame and
//    the longest gap between animation frames over ZORBO_BENCH_SECONDS (10).
// Usage: node bench/web/draw_cost.mjs SITE_DIR [SITE_DIR...] (measure.sh
// --draw runs it on a fresh build, with an older site beside it).
import path from 'node:path';
import os from 'node:os';
import { startServer } from '../../web/serve.mjs';
import { launchBrowser, pageUrl, waitForTrace, values, lastFrame, matchScript, PHONES, phoneContext }
  from '../../web/tests/support.mjs';

const seconds = Number(process.env.ZORBO_BENCH_SECONDS || 10);
const runs = Number(process.env.ZORBO_DRAW_RUNS || 3);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const round = (x) => Math.round(x * 10) / 10;

// Times every animation-frame callback and the GL calls inside it, by kind.
function instrument() {
  const kinds = { compileShader: 'shaders', linkProgram: 'shaders', getShaderParameter: 'shaders',
    getProgramParameter: 'shaders', texImage2D: 'uploads', texSubImage2D: 'uploads', drawArrays: 'draws',
    drawElements: 'draws' };
  window.drawCost = { frames: [], current: null };
  for (const gl of [WebGLRenderingContext, WebGL2RenderingContext]) {
    for (const [name, kind] of Object.entries(kinds)) {
      const f = gl.prototype[name];
      gl.prototype[name] = function (...a) {
        const t0 = performance.now();
        try {
          return f.apply(this, a);
        } finally {
          const c = window.drawCost.current;
          if (c) {
            c[kind] = (c[kind] || 0) + performance.now() - t0;
            ++c.gl;
            if (kind === 'draws') ++c.drawCalls;
          }
        }
      };
    }
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((now) => {
    const c = { start: performance.now(), drawCalls: 0, gl: 0 };
    window.drawCost.current = c;
    try {
      cb(now);
    } finally {
      c.ms = performance.now() - c.start;
      window.drawCost.current = null;
      if (c.gl) window.drawCost.frames.push(c);
    }
  });
}

async function firstFrame(browser, url, cpuRate) {
  const context = await browser.newContext(phoneContext(PHONES[0]));
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    if (cpuRate > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuRate });
    await page.addInitScript(instrument);
    await page.goto(pageUrl(url, ['--trace', '/trace.jsonl', '--lang', 'English'], '240 click Shop\n'),
      { waitUntil: 'commit' });
    await page.waitForFunction(() => window.drawCost && window.drawCost.frames.some((f) => f.drawCalls >= 10),
      null, { timeout: 300000, polling: 100 });
    // From the first frame that touches GL to the first that draws the title
    // (ten draw calls or more): frames that only make ready count with it.
    const title = await page.evaluate(() => {
      const all = window.drawCost.frames;
      const last = all.findIndex((f) => f.drawCalls >= 10);
      const span = all.slice(0, last + 1);
      const sum = (k) => span.reduce((a, f) => a + (f[k] || 0), 0);
      return { ms: sum('ms'), longest: Math.max(...span.map((f) => f.ms)), frames: span.length,
        shaders: sum('shaders'), uploads: sum('uploads'), draws: sum('draws'), drawCalls: all[last].drawCalls,
        untilShown: all[last].start + all[last].ms - all[0].start };
    });
    // The Shop's entry: the frames around the moment its scene shows in the trace.
    await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('Shop'), 'the Shop', 300000);
    const seenAt = await page.evaluate(() => performance.now());
    await page.waitForTimeout(1000);
    const frames = await page.evaluate((t) => window.drawCost.frames.filter((f) => f.start >= t - 500), seenAt);
    const shop = frames.length ? Math.max(...frames.map((f) => f.ms)) : null;
    return { ...title, shop };
  } finally {
    await context.close();
  }
}

async function steadyFrames(browser, url, phone, scene) {
  const context = await browser.newContext(phoneContext(phone));
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    const script = scene === 'match' ? matchScript() : null;
    await page.goto(pageUrl(url, ['--trace', '/trace.jsonl', '--lang', 'English'], script));
    if (scene === 'match') {
      await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('PlayerVsPlayer') && lastFrame(t) >= 150, scene);
    } else {
      await waitForTrace(page, (t) => t.length > 0, scene);
      await page.waitForTimeout(3000);
    }
    const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const before = await busy();
    const counts = await page.evaluate((secs) => new Promise((resolve) => {
      const perSecond = [];
      let windowStart = performance.now(), last = windowStart;
      let n = 0, all = 0, gap = 0;
      function tick(now) {
        ++n;
        ++all;
        gap = Math.max(gap, now - last);
        last = now;
        if (now - windowStart >= 1000) {
          perSecond.push(n * 1000 / (now - windowStart));
          n = 0;
          windowStart = now;
        }
        if (perSecond.length >= secs) resolve({ perSecond, all, gap });
        else requestAnimationFrame(tick);
      }
      requestAnimationFrame(tick);
    }), seconds);
    const spent = (await busy()) - before;
    return { median: round(median(counts.perSecond)), slowest: round(Math.min(...counts.perSecond)),
      msPerFrame: Number((spent * 1000 / counts.all).toFixed(2)), longestGap: Math.round(counts.gap) };
  } finally {
    await context.close();
  }
}

async function measure(browser, dir) {
  const site = await startServer(dir, { port: 0 });
  try {
    const out = { site: dir, load: os.loadavg().map((x) => x.toFixed(1)).join(' ') };
    for (const rate of [1, 4]) {
      const all = [];
      for (let i = 0; i < runs; ++i) all.push(await firstFrame(browser, site.url, rate));
      const pick = (k) => (all.some((r) => r[k] === null) ? null : round(median(all.map((r) => r[k]))));
      out[`first${rate}x`] = Object.fromEntries(Object.keys(all[0]).map((k) => [k, pick(k)]));
      out[`first${rate}x`].each = all.map((r) => Math.round(r.longest));
    }
    for (const phone of PHONES)
      for (const scene of ['title', 'match']) out[`${scene} ${phone.name}`] = await steadyFrames(browser, site.url, phone, scene);
    out.loadAfter = os.loadavg().map((x) => x.toFixed(1)).join(' ');
    return out;
  } finally {
    await site.close();
  }
}

const dirs = process.argv.slice(2);
if (!dirs.length) {
  console.error('usage: node bench/web/draw_cost.mjs SITE_DIR [SITE_DIR...]');
  process.exit(2);
}
const browser = await launchBrowser();
const results = [];
try {
  for (const d of dirs) results.push(await measure(browser, path.resolve(d)));
} finally {
  await browser.close();
}
const ff = (f) => `longest ${f.longest} ms, all ${f.ms} ms in ${f.frames} frames, shown after ${f.untilShown} ms ` +
  `(GL: shaders ${f.shaders}, uploads ${f.uploads}, draws ${f.draws}, ${f.drawCalls} draw calls; longest of each run ${f.each.join('/')})`;
const rows = [
  ['title\'s first frame, CPU 1x', (r) => ff(r.first1x)],
  ['title\'s first frame, CPU 4x', (r) => ff(r.first4x)],
  ['Shop entry, longest frame, CPU 1x / 4x', (r) => `${r.first1x.shop} / ${r.first4x.shop} ms`],
];
for (const phone of PHONES)
  for (const scene of ['title', 'match'])
    rows.push([`${scene} ${phone.name}: fps median (slowest), main-thread ms/frame, longest gap`, (r) => {
      const m = r[`${scene} ${phone.name}`];
      return `${m.median} (${m.slowest}), ${m.msPerFrame} ms, ${m.longestGap} ms`;
    }]);
rows.push(['load average (start, end)', (r) => `${r.load} / ${r.loadAfter}`]);
console.log('| figure |' + results.map((r) => ` ${path.basename(path.dirname(r.site))}/${path.basename(r.site)} |`).join(''));
console.log('|---|' + results.map(() => '---|').join(''));
for (const [label, get] of rows) console.log(`| ${label} |` + results.map((r) => ` ${get(r)} |`).join(''));
console.log(JSON.stringify(results));
