// Measures the browser build in headless Chromium on its software GPU, as a
// phone sees it:
//  - a first visit on "Fast 3G" with the CPU slowed four times (390x844 at
//    scale 3): compressed bytes and seconds until the title plays, then the
//    early walk (Shop at once, home, a two-player match) and, after the
//    title's first frame, its longest gap between animation frames and its
//    longest main-thread task;
//  - Lighthouse 11 (mobile defaults): its category scores, the median of
//    ZORBO_LIGHTHOUSE_RUNS runs (3; see lighthouse.mjs);
//  - a two-player match on both phone sizes: frames a second (median over
//    one-second windows) and main-thread time per frame.
// With ZORBO_BENCH_BEFORE=SITE_DIR an older build's page is measured in the
// same run, for a before/after table. Run through bench/web/measure.sh.
import path from 'node:path';
import { startServer } from '../../web/serve.mjs';
import { lighthouse } from './lighthouse.mjs';
import { launchBrowser, SITE, pageUrl, waitForTrace, values, lastFrame, matchScript, firstVisitWalk,
  PHONES, phoneContext }
  from '../../web/tests/support.mjs';

const seconds = Number(process.env.ZORBO_BENCH_SECONDS || 10);
const lighthouseRuns = Number(process.env.ZORBO_LIGHTHOUSE_RUNS || 3);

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
    out.lighthouse = await lighthouse(site.url, lighthouseRuns);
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
  ['Lighthouse FCP / LCP / TBT / Speed Index', (r) => r.lighthouse.error ? '-' :
    `${r.lighthouse.fcpMs} / ${r.lighthouse.lcpMs} / ${r.lighthouse.tbtMs} / ${r.lighthouse.siMs} ms`],
  ['load average during the Lighthouse runs', (r) => r.lighthouse.load || '-'],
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
console.log(`Lighthouse alone, again: bench/web/measure.sh --lighthouse ${lighthouseRuns}` +
  (process.env.ZORBO_WEB_BUILD ? ` ${process.env.ZORBO_WEB_BUILD}` : ''));
