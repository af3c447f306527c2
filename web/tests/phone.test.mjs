// The page on a phone: a first visit on a slow link that never freezes and
// fetches little before the title, nothing of the page over the game, saves
// that survive a reload at once, and a buzz on a catch.
import test from 'node:test';
import assert from 'node:assert/strict';
import { siteAndBrowser, openPage, PHONES, phoneContext, pageUrl, waitForTrace, values, lastFrame, matchScript } from './support.mjs';

const env = siteAndBrowser();

const phonePage = (phone) => openPage(env.browser, phoneContext(phone));

// Trace lines the page prints to its console (--trace /dev/stdout), as they come.
function traceLines(page) {
  const lines = [];
  const waiters = [];
  page.on('console', (m) => {
    const t = m.text();
    if (!t.startsWith('{"f":')) return;
    let ev;
    try {
      ev = JSON.parse(t);
    } catch {
      return;
    }
    ev.at = Date.now();
    lines.push(ev);
    for (const w of [...waiters]) {
      if (w.test(ev)) {
        waiters.splice(waiters.indexOf(w), 1);
        w.resolve(ev);
      }
    }
  });
  return {
    lines,
    next(testFn, what, ms = 300000) {
      const seen = lines.find(testFn);
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const w = { test: testFn, resolve };
        waiters.push(w);
        // (unref: a test that got its line does not hold the process open)
        setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms).unref();
      });
    },
  };
}

// The shop's rewarded ad watched to its end: 100 gold.
const REWARD_SCRIPT = '30 click Shop\n150 click WatchAd\n500 click AdClose\n';
const ARGS = ['--trace', '/dev/stdout', '--lang', 'English'];

async function goldAfterReload(page) {
  const seen = traceLines(page);
  await page.goto(pageUrl(env.url, ARGS, '30 click Shop\n'), { waitUntil: 'commit' });
  const gold = await seen.next((e) => e.ev === 'text' && e.node === 'GoldText', 'the shop\'s gold');
  return gold.value;
}

for (const [when, isIt] of [
  ['0 ms after the reward\'s pref event', (e) => e.ev === 'pref' && e.key === 'Gold_v1'],
  ['at once after the reward shows', (e) => e.ev === 'text' && e.node === 'ResultGoldText'],
]) {
  test(`a reload ${when} keeps the gold`, async () => {
    const { context, page, errors } = await phonePage(PHONES[0]);
    const seen = traceLines(page);
    await page.goto(pageUrl(env.url, ARGS, REWARD_SCRIPT));
    const ev = await seen.next(isIt, when);
    await page.reload({ waitUntil: 'commit' });
    if (ev.ev === 'pref') {
      // The event means IndexedDB has the value; it comes a display frame or
      // two after the write (game frames may run several to a drawn one on a
      // slow machine: counted in time here).
      const shown = seen.lines.find((e) => e.ev === 'text' && e.node === 'ResultGoldText');
      assert.ok(shown, 'the reward showed before its pref event');
      assert.ok(ev.at - shown.at <= 1000, `pref came ${ev.at - shown.at} ms after the write`);
    }
    assert.equal(await goldAfterReload(page), '100');
    assert.deepEqual(errors, []);
    await context.close();
  });
}

test('nothing of the page lies over the game, on either phone, in any scene', async () => {
  for (const phone of PHONES) {
    const { context, page, errors } = await phonePage(phone);
    await page.goto(pageUrl(env.url, ['--trace', '/trace.jsonl', '--lang', 'English'], matchScript(400)));
    const checkScene = async (scene) => {
      await waitForTrace(page, (t) => values(t, 'scene', 'name').includes(scene), scene);
      // (the page's progress gives way at the game's first frame)
      await page.waitForFunction(() => Module.shown, null, { timeout: 60000, polling: 50 });
      // Every point of the canvas, a grid 16 CSS px apart (a thumb-sized
      // control covers several), belongs to the game's canvas.
      const covered = await page.evaluate(() => {
        const c = document.querySelector('canvas');
        const r = c.getBoundingClientRect();
        const bad = [];
        for (let y = r.top + 2; y < r.bottom; y += 16)
          for (let x = r.left + 2; x < r.right; x += 16) {
            const el = document.elementFromPoint(x, y);
            if (el !== c) bad.push(`${Math.round(x)},${Math.round(y)}: ${el ? el.tagName + '#' + el.id : 'nothing'}`);
          }
        return bad;
      });
      assert.deepEqual(covered.slice(0, 5), [], `${phone.name} ${scene}: the page covers the game`);
    };
    await checkScene('Main');
    await checkScene('PlayerVsPlayer');
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('full screen is the title\'s own button, a tap away', async () => {
  for (const phone of PHONES) {
    const { context, page } = await phonePage(phone);
    await page.goto(pageUrl(env.url, ['--trace', '/trace.jsonl', '--lang', 'English']));
    await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('Main') && lastFrame(t) >= 10, 'the title');
    assert.equal(await page.locator('button').count(), 0, 'the page has a button of its own');
    // The row of small buttons at the screen's foot, the sixth 450 canvas
    // pixels right of the middle, its centre 280 above the foot (the canvas
    // takes the phone's shape, 1080 canvas pixels wide), 150 wide.
    const at = await page.evaluate(() => {
      const r = document.querySelector('canvas').getBoundingClientRect();
      const k = r.width / 1080;
      return { x: r.left + r.width / 2 + 450 * k, y: r.bottom - 280 * k, size: 150 * k };
    });
    assert.ok(at.size >= 48, `${phone.name}: the button is ${at.size} CSS px`);
    await page.touchscreen.tap(at.x, at.y);
    await waitForTrace(page, (t) => values(t, 'log', 'text').includes('fullscreen on'), `${phone.name}: full screen`);
    await context.close();
  }
});

test('a catch buzzes the phone, and not with the sound effects off', async () => {
  for (const sfxOff of [false, true]) {
    const { context, page } = await phonePage(PHONES[1]);
    await context.addInitScript(() => {
      window.buzzes = [];
      navigator.vibrate = (ms) => {
        window.buzzes.push(ms);
        return true;
      };
    });
    const script = (sfxOff ? '10 click SfxSwitch\n' : '') + matchScript(1500);
    await page.goto(pageUrl(env.url, ['--trace', '/trace.jsonl', '--lang', 'English'], script));
    // Until a robot is caught (and a few frames more, for a buzz to show).
    const caught = (tr) => tr.find((e) => e.ev === 'state' && e.state === 'Pulling');
    const t = await waitForTrace(page, (tr) => caught(tr) && lastFrame(tr) >= caught(tr).f + 5, 'a catch');
    const traced = t.filter((e) => e.ev === 'vibrate').map((e) => e.ms);
    const buzzes = await page.evaluate(() => window.buzzes);
    if (sfxOff) {
      assert.deepEqual(traced, []);
      assert.deepEqual(buzzes, []);
    } else {
      assert.deepEqual(buzzes, traced.slice(0, buzzes.length));
      assert.ok(buzzes.length >= 1 && buzzes[0] > 0);
    }
    await context.close();
  }
});
