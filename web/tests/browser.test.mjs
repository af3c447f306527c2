// The served page in headless Chromium: the title and a match drawn on the
// 1080x1920 canvas, a language chosen before a reload kept after it, and the
// game installable and playing again with the network gone.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { siteAndBrowser, openPage, launchWithProfile, tempDir, pageUrl, waitForTrace, values, lastFrame, shotStats, matchScript } from './support.mjs';

const env = siteAndBrowser();

const newPage = () => openPage(env.browser, { viewport: { width: 1080, height: 1920 }, deviceScaleFactor: 1 });

async function canvasShot(page) {
  const png = await page.locator('#canvas').screenshot();
  return shotStats(page, png);
}

test('the title and a two-player match are drawn on the canvas', async () => {
  const { context, page, errors } = await newPage();
  const trace = ['--trace', '/trace.jsonl', '--lang', 'English'];
  await page.goto(pageUrl(env.url, trace, matchScript(2000)));
  await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('Main') && lastFrame(t) >= 10, 'the title');
  const title = await canvasShot(page);
  assert.equal(title.width, 1080);
  assert.equal(title.height, 1920);
  assert.ok(title.spread > 8 && title.colours > 20, `title looks blank: ${JSON.stringify(title)}`);

  await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('PlayerVsPlayer') && lastFrame(t) >= 200,
    'the match');
  const match = await canvasShot(page);
  assert.equal(match.width, 1080);
  assert.equal(match.height, 1920);
  assert.ok(match.spread > 8 && match.colours > 20, `match looks blank: ${JSON.stringify(match)}`);
  // Chromium's software GPU: the canvas keeps its pixels and frames draw
  // again only what changed.
  assert.equal(await page.evaluate(() => Module.preinitializedWebGLContext.getContextAttributes().preserveDrawingBuffer), true);
  assert.deepEqual(errors, []);
  await context.close();
});

test('a real click or tap on the letterboxed title starts a match', async () => {
  // A landscape window: the upright canvas sits in the middle with bars on
  // both sides; "2 PLAYERS" is at the centre of the window.
  for (const how of ['mouse', 'touch']) {
    const context = await env.browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: how === 'touch' });
    const page = await context.newPage();
    await page.goto(pageUrl(env.url, ['--trace', '/trace.jsonl', '--lang', 'English']));
    await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('Main') && lastFrame(t) >= 10, 'the title');
    if (how === 'mouse') await page.mouse.click(640, 360);
    else await page.touchscreen.tap(640, 360);
    await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('PlayerVsPlayer'), `the match after a ${how} press`);
    await context.close();
  }
});

test('a language chosen before a reload is kept after it', async () => {
  const { context, page, errors } = await newPage();
  const args = ['--trace', '/trace.jsonl', '--lang', 'English'];
  await page.goto(pageUrl(env.url, args, '20 click Korean\n'));
  await waitForTrace(page, (t) => values(t, 'pref', 'value', 'key', 'GameLanguage').includes('Korean'), 'the Korean choice');
  // The copy to IndexedDB started in the frame of the write; wait until it is done.
  await page.waitForFunction(() => Module.savesIdle());
  await page.goto(pageUrl(env.url, args));
  const after = await waitForTrace(page, (t) => values(t, 'text', 'value', 'node', 'PvpLabel').length > 0, 'the title again');
  assert.deepEqual(values(after, 'text', 'value', 'node', 'PvpLabel').slice(0, 1), ['2인 대결']);
  assert.deepEqual(errors, []);
  await context.close();
});

test('the page installs as a web app and plays with no network', async () => {
  const profile = tempDir('zorbo-web-profile');
  const context = await launchWithProfile(profile, { viewport: { width: 540, height: 960 } });
  // A browser of its own: left open by a failure, it would keep the run alive.
  try {
    const page = context.pages()[0] || await context.newPage();
    const args = ['--trace', '/trace.jsonl', '--lang', 'English'];
    await page.goto(pageUrl(env.url, args));
    await page.waitForFunction(() => Module.assetsReady === true, null, { timeout: 300000 });
    // Every asset is in the offline cache, those whose fetch began before the
    // worker took the page over and ended after it among them.
    const missing = await page.evaluate(async () => {
      const index = await (await fetch('assets.json')).json();
      for (let i = 0; i < 100; ++i) {
        const cache = await caches.open('zorbo-' + index.version);
        const lacking = [];
        for (const f of index.files) if (!(await cache.match('assets/' + f.path))) lacking.push(f.path);
        if (!lacking.length || i === 99) return lacking;
        await new Promise((r) => setTimeout(r, 100));
      }
    });
    assert.deepEqual(missing, [], 'assets missing from the offline cache');
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors: installErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installErrors, []);
    const manifest = await (await page.request.get(env.url + 'manifest.webmanifest')).json();
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'portrait');

    await context.setOffline(true);
    await page.goto(pageUrl(env.url, args, '30 click PlayerVsPlayer\n60 click P1Select\n62 click P2Select\n'));
    const t = await waitForTrace(page, (tr) => values(tr, 'scene', 'name').includes('PlayerVsPlayer') && lastFrame(tr) >= 120,
      'a match with no network');
    assert.equal(values(t, 'log', 'text').filter((x) => /cannot load/.test(String(x))).length, 0);
    const shot = await canvasShot(page);
    assert.ok(shot.spread > 8, 'offline match looks blank');
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

test('a tall phone is filled whole and its bottom row of buttons sits at the bottom', async () => {
  // 390x844: the canvas takes the phone's shape (1080x2337 canvas pixels);
  // letterboxed it left 75 px bars at the top and bottom.
  const { context, page, errors } = await openPage(env.browser, { viewport: { width: 390, height: 844 }, hasTouch: true,
    isMobile: true });
  await page.goto(pageUrl(env.url, ['--trace', '/trace.jsonl', '--lang', 'English']));
  await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('Main') && lastFrame(t) >= 10, 'the title');
  const png = await page.screenshot();
  const bands = await page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const mean = (y0) => {
      const d = g.getImageData(0, y0, c.width, 30).data;
      let s = 0;
      for (let i = 0; i < d.length; i += 4) s += d[i] + d[i + 1] + d[i + 2];
      return s / (d.length / 4);
    };
    return { top: mean(0), bottom: mean(img.height - 30) };
  }, png.toString('base64'));
  assert.ok(bands.top > 20 && bands.bottom > 20, `black bars: ${JSON.stringify(bands)}`);
  // The Korean button keeps to the screen's foot: 90 canvas pixels right of
  // the middle, its centre 888.5 below the screen's (1080 canvas pixels to 390 CSS).
  const k = 390 / 1080;
  await page.touchscreen.tap(195 + 90 * k, 422 + 888.5 * k);
  await waitForTrace(page, (t) => values(t, 'pref', 'value', 'key', 'GameLanguage').includes('Korean'), 'the Korean button');
  assert.deepEqual(errors, []);
  await context.close();
});
