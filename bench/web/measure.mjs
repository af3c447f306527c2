// Measures the browser build in headless Chromium on its software GPU, as a
// phone sees it:
//  - a first visit on "Fast 3G" with the CPU slowed four times (390x844 at
//    scale 3): compressed bytes and seconds until the title plays, then the
//    early walk (Shop at once, home, a two-player match) and, after the
//    title's first frame, its longest gap between animation frames and its
//    longest main-thread task;
//  - Lighthouse 11 (mobile defaults): its category scores;
//  - a two-player match on both phone sizes: frames a second (median over
//    one-second windows) and main-thread time per frame.
// With ZORBO_BENCH_BEFORE=SITE_DIR an older build's page is measured in the
// same run, for a before/after table. Run through bench/web/measure.sh.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { startServer } from '../../web/serve.mjs';
import { launchBrowser, SITE, pageUrl, waitForTrace, values, lastFrame, matchScript, firstVisitWalk,
  PHONES, phoneContext }
  from '../../web/tests/support.mjs';

const seconds = Number(process.env.ZORBO_BENCH_SECONDS || 10);

async function firstVisit(browser, url) {
  const context = await browser.newContext(phoneContext(PHONES[0]));
  try {
    const w = await firstVisitWalk(context, url);
    return { bytesToTitle: w.toTitle.bytes, secondsToTitle: w.toTitle.ms / 1000, longestGapMs: Math.round(w.longestGapMs),
      longestTaskMs: Math.round(w.longestTaskMs),
      scenesThatWaited: w.waited };
  } finally {
    await context.close();
  }
}

function lighthouse(url) {
  const bin = process.env.ZORBO_LIGHTHOUSE;
  if (!bin) return { error: 'no lighthouse (ZORBO_LIGHTHOUSE)' };
  // Its own Chromium, on the software GPU like the tests' (more of the tests'
  // flags make its navigation fail).
  const flags = '--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader';
  const out = path.join(os.tmpdir(), `zorbo-lighthouse-${process.pid}.json`);
  const r = spawnSync(process.execPath, [bin, url, '--quiet', '--output=json', `--output-path=${out}`,
    '--only-categories=performance,pwa', `--chrome-flags=${flags}`],
  { encoding: 'utf8', env: { ...process.env, CHROME_PATH: process.env.ZORBO_CHROMIUM } });
  if (r.status !== 0 || !fs.existsSync(out)) return { error: (r.stderr || '').split('\n').filter((l) => !/^\s+at /.test(l)).slice(-3).join(' ') };
  const report = JSON.parse(fs.readFileSync(out, 'utf8'));
  fs.rmSync(out, { force: true });
  const audit = (id) => report.audits[id] && report.audits[id].score;
  return {
    performance: report.categories.performance.score,
    pwa: report.categories.pwa ? report.categories.pwa.score : null,
    installable: audit('installable-manifest'),
    maskableIcon: audit('maskable-icon'),
    fcpMs: Math.round(report.audits['first-contentful-paint'].numericValue),
    lcpMs: Math.round(report.audits['largest-contentful-paint'].numericValue),
    tbtMs: Math.round(report.audits['total-blocking-time'].numericValue),
  };
}

async function matchFrames(browser, url, phone) {
  const context = await browser.newContext(phoneContext(phone));
  try {
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Performance.enable');
    await page.goto(pageUrl(url, ['--trace', '/trace.jsonl', '--lang', 'English'], matchScript()));
    await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('PlayerVsPlayer') && lastFrame(t) >= 150,
      'the match');
    const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const before = await busy();
    const counts = await page.evaluate((secs) => new Promise((resolve) => {
      const perSecond = [];
      let windowStart = performance.now();
      let n = 0, all = 0;
      function tick(now) {
        ++n;
        ++all;
        if (now - windowStart >= 1000) {
          perSecond.push(n * 1000 / (now - windowStart));
          n = 0;
          windowStart = now;
        }
        if (perSecond.length >= secs) resolve({ perSecond, all });
        else requestAnimationFrame(tick);
      }
      requestAnimationFrame(tick);
    }), seconds);
    const spent = (await busy()) - before;
    const sorted = [...counts.perSecond].sort((a, b) => a - b);
    return { size: phone.name, median: Number(sorted[Math.floor(sorted.length / 2)].toFixed(1)),
      slowest: Number(sorted[0].toFixed(1)), mainThreadMsPerFrame: Number((spent * 1000 / counts.all).toFixed(2)) };
  } finally {
    await context.close();
  }
}

async function measure(browser, dir) {
  const site = await startServer(dir, { port: 0 });
  try {
    const out = { site: dir };
    out.firstVisit = await firstVisit(browser, site.url);
    out.lighthouse = lighthouse(site.url);
    out.match = [];
    for (const phone of PHONES) out.match.push(await matchFrames(browser, site.url, phone));
    return out;
  } finally {
    await site.close();
  }
}

const browser = await launchBrowser();
const runs = [];
try {
  if (process.env.ZORBO_BENCH_BEFORE) runs.push(['before', await measure(browser, path.resolve(process.env.ZORBO_BENCH_BEFORE))]);
  runs.push([runs.length ? 'after' : 'this build', await measure(browser, SITE)]);
} finally {
  await browser.close();
}

const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
const rows = [
  ['bytes to a playable title (Fast 3G, CPU 4x)', (r) => mb(r.firstVisit.bytesToTitle)],
  ['seconds to a playable title', (r) => r.firstVisit.secondsToTitle.toFixed(1) + ' s'],
  ['longest gap between animation frames, early-tap walk', (r) => r.firstVisit.longestGapMs + ' ms'],
  ['longest main-thread task, early-tap walk', (r) => r.firstVisit.longestTaskMs + ' ms'],
  ['Lighthouse performance', (r) => String(r.lighthouse.performance ?? r.lighthouse.error)],
  ['Lighthouse PWA (installable, maskable icon)', (r) => r.lighthouse.error ? '-' :
    `${r.lighthouse.pwa} (${r.lighthouse.installable}, ${r.lighthouse.maskableIcon})`],
  ['Lighthouse FCP / LCP / TBT', (r) => r.lighthouse.error ? '-' :
    `${r.lighthouse.fcpMs} / ${r.lighthouse.lcpMs} / ${r.lighthouse.tbtMs} ms`],
];
for (const phone of PHONES) {
  rows.push([`match ${phone.name}: frames a second (slowest second)`, (r) => {
    const m = r.match.find((x) => x.size === phone.name);
    return `${m.median} (${m.slowest})`;
  }]);
  rows.push([`match ${phone.name}: main-thread ms per frame`, (r) => String(r.match.find((x) => x.size === phone.name).mainThreadMsPerFrame)]);
}
console.log(['| figure |', ...runs.map(([n]) => ` ${n} |`)].join(''));
console.log(['|---|', ...runs.map(() => '---|')].join(''));
for (const [label, get] of rows) console.log(`| ${label} |` + runs.map(([, r]) => ` ${get(r)} |`).join(''));
console.log(JSON.stringify(Object.fromEntries(runs)));
