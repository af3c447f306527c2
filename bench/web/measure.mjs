// Measures the browser build in headless Chromium on its software GPU:
//  - the compressed bytes a first visit downloads until the title can be
//    played (the page, its script, the WebAssembly and the data package), and
//    what the page has fetched once every asset is in;
//  - the frame rate of a two-player match: the median over one-second windows.
// Run through bench/web/measure.sh (it builds the page first).
import { launchBrowser, serveSite, pageUrl, waitForTrace, values, lastFrame, matchScript } from '../../web/tests/support.mjs';

const seconds = Number(process.env.ZORBO_BENCH_SECONDS || 20);
const site = await serveSite();
const browser = await launchBrowser();
const result = {};
try {
  // ---- first visit
  {
    const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    const bytes = new Map();
    cdp.on('Network.loadingFinished', (e) => bytes.set(e.requestId, e.encodedDataLength));
    const urls = new Map();
    cdp.on('Network.responseReceived', (e) => urls.set(e.requestId, e.response.url));
    const start = Date.now();
    await page.goto(pageUrl(site.url, ['--trace', '/trace.jsonl', '--lang', 'English']));
    await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('Main') && lastFrame(t) >= 2, 'the title');
    const total = [...bytes.values()].reduce((a, b) => a + b, 0);
    result.firstVisitBytes = total;
    result.firstVisitMs = Date.now() - start;
    result.firstVisitFiles = [...bytes.keys()].map((id) => [urls.get(id)?.replace(site.url, '') || id, bytes.get(id)])
      .sort((a, b) => b[1] - a[1]).slice(0, 8);
    await page.waitForFunction(() => Module.assetsReady === true, null, { timeout: 120000 });
    result.pageBytesWhenAllAssetsIn = [...bytes.values()].reduce((a, b) => a + b, 0);
    await context.close();
  }
  // ---- a two-player match, on a canvas of the game's own size and on one
  // of a phone's size in CSS pixels
  result.fps = [];
  for (const [width, height] of [[1080, 1920], [540, 960]]) {
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1 });
    const page = await context.newPage();
    await page.goto(pageUrl(site.url, ['--trace', '/trace.jsonl', '--lang', 'English'], matchScript()));
    await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('PlayerVsPlayer') && lastFrame(t) >= 150, 'the match');
    const counts = await page.evaluate((secs) => new Promise((resolve) => {
      const perSecond = [];
      let windowStart = performance.now();
      let n = 0;
      function tick(now) {
        ++n;
        if (now - windowStart >= 1000) {
          perSecond.push(n * 1000 / (now - windowStart));
          n = 0;
          windowStart = now;
        }
        if (perSecond.length >= secs) resolve(perSecond);
        else requestAnimationFrame(tick);
      }
      requestAnimationFrame(tick);
    }), seconds);
    const sorted = [...counts].sort((a, b) => a - b);
    result.fps.push({ size: `${width}x${height}`, median: Number(sorted[Math.floor(sorted.length / 2)].toFixed(1)),
      slowest: Number(sorted[0].toFixed(1)) });
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';
console.log(`first visit until the title plays: ${mb(result.firstVisitBytes)} compressed in ${result.firstVisitMs} ms`);
for (const [u, b] of result.firstVisitFiles) console.log(`  ${u.padEnd(40)} ${b}`);
console.log(`the page's own downloads once every asset is in (the rest came through the offline cache): ${mb(result.pageBytesWhenAllAssetsIn)}`);
for (const f of result.fps)
  console.log(`two-player match, ${f.size} canvas: median ${f.median} frames a second (slowest second ${f.slowest})`);
console.log(JSON.stringify({ firstVisitBytes: result.firstVisitBytes, fps: result.fps }));
