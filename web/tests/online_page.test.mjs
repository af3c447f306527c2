// The page on a phone (touch, 390x844) plays a whole online match against a
// native headless host: it opens at the host's #join= link, finds the relay
// at its own address (the server passes /relay on), confirms its ready panel
// by a tap, plays, and both traces hold the same match from the start event
// on. The page's trace comes through the console (--trace /dev/stdout).
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { NATIVE, SITE, launchBrowser, pageUrl, parseTrace, phoneContext, PHONES, tempDir, values } from './support.mjs';
import { device, fakeRelay, randomMatchScript, shared, start, startRelay } from './online_support.mjs';
import { startServer } from '../serve.mjs';

// Where a button of the scene "Online" is on the page: the canvas is 1080
// canvas pixels wide, y up from its middle.
async function canvasPoint(page, x, y) {
  return page.evaluate(([cx, cy]) => {
    const r = document.querySelector('canvas').getBoundingClientRect();
    const k = r.width / 1080;
    return { x: r.left + r.width / 2 + cx * k, y: r.top + r.height / 2 - cy * k };
  }, [x, y]);
}

test('a phone joins a native host by its link, taps its ready panel and plays the whole match', { timeout: 300000 },
  async () => {
    const relay = await startRelay();
    const site = await startServer(SITE, { port: 0, relay: relay.at });
    const browser = await launchBrowser();
    const dir = tempDir('zorbo-online-page');
    try {
      const frames = 61 * 60 + 240;
      const host = device(dir, 'host', frames, randomMatchScript(41, frames));
      let code = null;
      const h = start(path.join(NATIVE, 'zorbo'), [...host.args, '--relay', relay.url, '--online-host', '--seed', '5',
        '--lang', 'English', '--ads', 'none'], (line) => { code = code || (/^room ([A-Z]{6})$/.exec(line) || [])[1]; });
      for (let i = 0; i < 150 && !code; ++i) await new Promise((r) => setTimeout(r, 100));
      assert.ok(code, 'the host printed no room');

      const context = await browser.newContext(phoneContext(PHONES[0]));
      const page = await context.newPage();
      const lines = [], errors = [];
      page.on('console', (m) => { if (m.text().startsWith('{"f":')) lines.push(m.text()); });
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(pageUrl(site.url, ['--trace', '/dev/stdout', '--lang', 'English', '--ads', 'none']) + '#join=' + code);
      if (process.env.ZORBO_SHOTS) {
        await page.waitForTimeout(4000);
        await page.screenshot({ path: path.join(process.env.ZORBO_SHOTS, 'page-ready.png') });
      }
      const trace = () => parseTrace(lines.join('\n'));
      const started = () => values(trace(), 'online', 'kind').includes('start');
      // The ready panel shows once both are in; tap its Select until the match starts.
      const select = await canvasPoint(page, 0, -300);
      for (let i = 0; i < 120 && !started(); ++i) {
        await page.waitForTimeout(500);
        if (values(trace(), 'scene', 'name').includes('Online')) await page.touchscreen.tap(select.x, select.y);
      }
      assert.ok(started(), 'no match started on the page: ' + JSON.stringify(trace().slice(-3)));
      // Its own robot plays too: a grab now and then, on the button at the
      // foot of its own side (anchored 125 and 130 canvas pixels in from the
      // bottom right corner).
      const grab = await page.evaluate(() => {
        const r = document.querySelector('canvas').getBoundingClientRect();
        const k = r.width / 1080;
        return { x: r.right - 125 * k, y: r.bottom - 130 * k };
      });
      let hostDone = false;
      const hostEnd = h.done.then((r) => { hostDone = true; return r; });
      for (let i = 0; !hostDone; ++i) {
        await page.waitForTimeout(700);
        if (!hostDone) await page.touchscreen.tap(grab.x, grab.y);
        if (i === 8 && process.env.ZORBO_SHOTS) await page.screenshot({ path: path.join(process.env.ZORBO_SHOTS, 'page-match.png') });
      }
      const hr = await hostEnd;
      assert.equal(hr.status, 0, 'native host: ' + hr.stderr);
      await page.waitForTimeout(1000);

      const ht = parseTrace(fs.readFileSync(host.trace, 'utf8'));
      const pt = trace();
      const upTo = Math.min(ht[ht.length - 1].f, pt[pt.length - 1].f);
      const hm = shared(ht, upTo), pm = shared(pt, upTo);
      assert.match(hm[0], /"kind":"start","seed":"5"/);
      const diff = hm.findIndex((e, i) => e !== pm[i]);
      assert.equal(diff, -1, `the traces part at event ${diff}:\n  native ${hm[diff]}\n  page   ${pm[diff]}`);
      assert.equal(values(ht, 'text', 'value', 'node', 'ResultScore').length, 1, 'the match reached its result card');
      assert.deepEqual(errors, []);
      console.log(`native vs page: ${hm.length} shared events up to frame ${upTo}, result ${values(ht, 'text', 'value', 'node', 'ResultScore')}`);
      await context.close();
    } finally {
      await browser.close();
      await site.close();
      await relay.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

test('the page ends its match with words when the relay sends rubbish, and plays on', { timeout: 120000 }, async () => {
  const site = await startServer(SITE, { port: 0 });
  const browser = await launchBrowser();
  const cases = [
    { name: 'a line no relay sends', send: (ws) => ws.send('welcome to the party'),
      says: /the relay sent something this game does not understand/ },
    { name: 'a game message of no kind', send: (ws) => ws.send(Buffer.from([0xee, 1, 2, 3])),
      says: /the other device sent a message this game does not understand/ },
  ];
  try {
    for (const c of cases) {
      const relay = await fakeRelay(c.send);
      const context = await browser.newContext(phoneContext(PHONES[1]));
      const page = await context.newPage();
      const lines = [], said = [], errors = [];
      page.on('console', (m) => (m.text().startsWith('{"f":') ? lines : said).push(m.text()));
      page.on('pageerror', (e) => errors.push(String(e)));
      await page.goto(pageUrl(site.url, ['--trace', '/dev/stdout', '--lang', 'English', '--ads', 'none']) +
        '&relay=' + encodeURIComponent(relay.url) + '#join=ABCDEF');
      const message = () => values(parseTrace(lines.join('\n')), 'text', 'value', 'node', 'MessageText');
      for (let i = 0; i < 60 && message().length === 0; ++i) await page.waitForTimeout(250);
      assert.deepEqual(message(), ['The connection was lost.'], c.name);
      assert.ok(said.some((l) => c.says.test(l)), `${c.name}: ${said.join(' | ')}`);
      // The game runs on behind its message: nothing crashed, nothing closed.
      await page.waitForTimeout(1000);
      assert.deepEqual(errors, [], c.name);
      assert.doesNotMatch(await page.locator('#status').innerText(), /Closed/, c.name);
      await context.close();
      await relay.close();
    }
  } finally {
    await browser.close();
    await site.close();
  }
});
