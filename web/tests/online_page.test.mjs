// The page on phones (touch, 390x844 and 360x640) plays online as a player
// would, by taps: it joins a native headless host by the host's #join= link;
// it hosts from its own Online scene, a native device joins by the code, and
// they play a match and a rematch and go home; two pages meet by the code
// typed on the keypad, play, and one leaves from its pause panel. The relay
// is found at the page's own address (the server passes /relay on); the
// page's trace comes through the console (--trace /dev/stdout). Traces are
// equal event for event from each start event on. The tests run side by
// side: each is real time, mostly waiting. ZORBO_SHOTS=DIR keeps a
// screenshot of each step.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { NATIVE, SITE, launchBrowser, pageUrl, parseTrace, phoneContext, PHONES, tempDir, values } from './support.mjs';
import { AT, canvasPoint, count, device, fakeRelay, openDevice, randomMatchScript, sameMatches, shared, start,
  startRelay } from './online_support.mjs';
import { startServer } from '../serve.mjs';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const PAGE_ARGS = ['--trace', '/dev/stdout', '--lang', 'English', '--ads', 'none'];
const last = (t, node) => values(t, 'text', 'value', 'node', node).at(-1);
const scenes = (t) => values(t, 'scene', 'name');
const starts = (t) => count(t, 'online', 'kind', 'start');
const results = (t) => count(t, 'text', 'node', 'ResultScore');
const LEFT_WORDS = 'The other player has left the match.';
const WAITS = 'Waiting for the other player…';

// A relay, the page's server passing /relay on to it, and a browser; `run`
// gets them and everything is stopped after it, whatever happened.
async function withSite(name, run) {
  const relay = await startRelay();
  const site = await startServer(SITE, { port: 0, relay: relay.at });
  const browser = await launchBrowser();
  const dir = tempDir(name);
  try {
    await run({ relay, site, browser, dir });
  } finally {
    await browser.close();
    await site.close();
    await relay.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// From the title to the Online scene, then Host: the room's code as the page shows it.
async function hostFromTitle(dev) {
  await dev.waitFor((t) => scenes(t).includes('Main'), 'the title');
  await dev.tapUntil('Online', (t) => scenes(t).includes('Online'), 'the Online scene');
  await dev.tapUntil('Host', (t) => /^[A-Z]{6}$/.test(last(t, 'RoomCode') || ''), 'a room code');
  return last(dev.trace(), 'RoomCode');
}

// The ready panel: Select until the match starts (both must have selected).
async function selectUntilStart(dev, n = 1) {
  await dev.tapUntil('Select', (t) => starts(t) >= n, 'the match start', 120);
}

// Its own robot plays: a grab now and then until the match's result card.
async function playUntilResult(dev, n) {
  for (let i = 0; results(dev.trace()) < n; ++i) {
    if (i > 200) throw new Error(`${dev.phone}: no result card after ${i} grabs`);
    await dev.tap('Grab');
    await sleep(700);
    if (i === 8) await dev.shot(`match${n}`);
  }
  await sleep(1200);
  await dev.shot(`result${n}`);
}

async function askRematch(dev) {
  await dev.tapUntil('Rematch', (t) => last(t, 'RematchText') === WAITS || starts(t) >= 2, 'a rematch asked');
  await dev.shot('rematch-asked');
}

async function joinByLink({ relay, site, browser, dir }) {
  const frames = 61 * 60 + 240;
  const host = device(dir, 'host', frames, randomMatchScript(41, frames));
  let code = null;
  const h = start(path.join(NATIVE, 'zorbo'), [...host.args, '--relay', relay.url, '--online-host', '--seed', '5',
    '--lang', 'English', '--ads', 'none'], (line) => { code = code || (/^room ([A-Z]{6})$/.exec(line) || [])[1]; });
  for (let i = 0; i < 150 && !code; ++i) await sleep(100);
  assert.ok(code, 'the host printed no room');

  const dev = await openDevice(browser, 'link-390x844', phoneContext(PHONES[0]), pageUrl(site.url, PAGE_ARGS) + '#join=' + code);
  await dev.waitFor((t) => scenes(t).includes('Online'), 'the Online scene');
  await selectUntilStart(dev);
  let hostDone = false;
  const hostEnd = h.done.then((r) => { hostDone = true; return r; });
  const grab = await canvasPoint(dev.page, ...AT.Grab);
  while (!hostDone) {
    await sleep(700);
    if (!hostDone) await dev.page.touchscreen.tap(grab.x, grab.y);
  }
  const hr = await hostEnd;
  assert.equal(hr.status, 0, 'native host: ' + hr.stderr);
  await sleep(1000);

  const ht = parseTrace(fs.readFileSync(host.trace, 'utf8'));
  const pt = dev.trace();
  const upTo = Math.min(ht[ht.length - 1].f, pt[pt.length - 1].f);
  const hm = shared(ht, upTo), pm = shared(pt, upTo);
  assert.match(hm[0], /"kind":"start","seed":"5"/);
  const diff = hm.findIndex((e, i) => e !== pm[i]);
  assert.equal(diff, -1, `the traces part at event ${diff}:\n  native ${hm[diff]}\n  page   ${pm[diff]}`);
  assert.equal(results(ht), 1, 'the match reached its result card');
  assert.deepEqual(dev.errors, []);
  console.log(`native host vs page by link: ${hm.length} shared events up to frame ${upTo}, result ${values(ht, 'text', 'value', 'node', 'ResultScore')}`);
  await dev.context.close();
}

async function pageHostsRematchAndHome({ relay, site, browser, dir }) {
  const dev = await openDevice(browser, 'host-390x844', phoneContext(PHONES[0]), pageUrl(site.url, [...PAGE_ARGS, '--seed', '7']));
  const code = await hostFromTitle(dev);
  await sleep(1500);  // the QR code's script comes after the title
  await dev.shot('host-waiting');

  // The native joiner's first result card comes about 3720 ticks in, the
  // rematch's by about 7600 when the page asks at once; Home after it.
  const frames = 8500;
  const script = randomMatchScript(43, 7400).split('\n').filter((l) => l && +l.split(' ')[0] < 3600).join('\n') +
    '\n3850 click Rematch\n4000 click Grab\n5000 down Left\n5040 up Left\n8400 click Home\n';
  const joiner = device(dir, 'joiner', frames, script);
  const j = start(path.join(NATIVE, 'zorbo'), [...joiner.args, '--relay', relay.url, '--online-join', code,
    '--lang', 'English', '--ads', 'none']);

  await selectUntilStart(dev);
  await playUntilResult(dev, 1);
  await askRematch(dev);
  await dev.waitFor((t) => starts(t) >= 2, 'the rematch', 60000);
  await playUntilResult(dev, 2);
  await dev.tapUntil('Home', (t) => scenes(t).at(-1) === 'Main', 'the title');
  const jr = await j.done;
  assert.equal(jr.status, 0, 'native joiner: ' + jr.stderr);

  const pt = dev.trace(), nt = parseTrace(fs.readFileSync(joiner.trace, 'utf8'));
  assert.equal(sameMatches(pt, nt, ['page', 'native']), null);
  assert.deepEqual(values(pt, 'online', 'seed', 'kind', 'start'), ['7', '8'], 'a rematch plays on the next seed');
  assert.equal(results(pt), 2, 'both matches reached their result');
  for (const t of [pt, nt]) assert.deepEqual(values(t, 'online', 'frame', 'kind', 'desync'), []);
  // The page went home first; the native device was told on its card, and went home from there.
  assert.equal(scenes(nt).at(-1), 'Main', 'the native device went home');
  assert.deepEqual(values(nt, 'online', 'kind', 'kind', 'left'), ['left']);
  assert.deepEqual(dev.errors, []);
  console.log(`page host vs native: results ${values(pt, 'text', 'value', 'node', 'ResultScore').join(' / ')}`);
  await dev.context.close();
}

async function pageVersusPage({ site, browser }) {
  const url = pageUrl(site.url, [...PAGE_ARGS, '--seed', '3']);
  const a = await openDevice(browser, 'host-360x640', phoneContext(PHONES[1]), url);
  const b = await openDevice(browser, 'join-390x844', phoneContext(PHONES[0]), url);
  const code = await hostFromTitle(a);
  await sleep(1500);
  await a.shot('host-waiting');

  // The joiner types the code on the keypad, a tap a letter.
  await b.waitFor((t) => scenes(t).includes('Main'), 'the title');
  await b.tapUntil('Online', (t) => scenes(t).includes('Online'), 'the Online scene');
  const clicks = count(b.trace(), 'sfx', 'id', 'Button');
  await b.tapUntil('Join', (t) => count(t, 'sfx', 'id', 'Button') > clicks, 'the keypad');
  for (let i = 0; i < code.length; ++i) {
    const typed = [...code.slice(0, i + 1)].join(' ') + ' _'.repeat(code.length - i - 1);
    await b.tapUntil('key', (t) => last(t, 'CodeText') === typed, `"${typed}"`, 5, code[i]);
    if (i === 3) await b.shot('keypad');
  }
  await b.tapUntil('CodeGo', (t) => last(t, 'WaitCaption') === 'Joining the room…', 'joining');
  await sleep(2000);
  await a.shot('ready');
  await b.shot('ready');
  // The host selects first and waits for the joiner.
  await a.tap('Select');
  await sleep(800);
  await a.shot('ready-waiting');
  await Promise.all([selectUntilStart(a), selectUntilStart(b)]);
  await Promise.all([playUntilResult(a, 1), playUntilResult(b, 1)]);
  // The joiner asks first; the host's card says so, and the host accepts.
  await askRematch(b);
  await a.waitFor((t) => last(t, 'RematchText') === 'The other player wants a rematch', 'the rematch offered');
  await a.shot('rematch-offered');
  await askRematch(a);
  await Promise.all([a.waitFor((t) => starts(t) >= 2, 'the rematch'), b.waitFor((t) => starts(t) >= 2, 'the rematch')]);
  await sleep(3000);
  await b.shot('rematch');

  // The joiner leaves from its pause panel; the host is told.
  for (let i = 0; scenes(b.trace()).at(-1) !== 'Main'; ++i) {
    assert.ok(i < 20, 'PauseHome did not take the joiner home');
    await b.tap('Pause');
    await sleep(400);
    if (i === 0) await b.shot('pause');
    await b.tap('PauseHome');
    await sleep(800);
  }
  await a.waitFor((t) => last(t, 'OnlineEndText') === LEFT_WORDS, 'the words of a partner gone', 15000);
  await a.shot('partner-left');
  assert.deepEqual(values(a.trace(), 'online', 'kind', 'kind', 'left'), ['left']);
  await a.tapUntil('EndHome', (t) => scenes(t).at(-1) === 'Main', 'the title');

  const at = a.trace(), bt = b.trace();
  // The first match whole; the rematch up to the joiner's last frame in it.
  const rematchAt = (t) => t.findLastIndex((e) => e.ev === 'online' && e.kind === 'start');
  assert.equal(sameMatches(at.slice(0, rematchAt(at)), bt.slice(0, rematchAt(bt)), ['host', 'joiner']), null);
  const left = bt.findLastIndex((e) => e.ev === 'scene' && e.name === 'Main');
  const upTo = bt[left].f - 1;
  const as = shared(at.slice(rematchAt(at)), upTo), bs = shared(bt.slice(rematchAt(bt), left), upTo);
  const diff = as.findIndex((e, i) => e !== bs[i]);
  assert.equal(diff, -1, `the rematch parts at event ${diff}:\n  host   ${as[diff]}\n  joiner ${bs[diff]}`);
  assert.ok(upTo > 60, `the rematch ran ${upTo} frames before the joiner left`);
  for (const d of [a, b]) assert.deepEqual(d.errors, [], d.phone);
  console.log(`page vs page: result ${last(at, 'ResultScore')}, the rematch left at frame ${upTo}`);
  await a.context.close();
  await b.context.close();
}

async function rubbish() {
  const site = await startServer(SITE, { port: 0 });
  const browser = await launchBrowser();
  const cases = [
    { name: 'a line no relay sends', send: (ws) => ws.send('welcome to the party'), from: 'relay',
      words: 'The relay sent something\nthis game could not read.',
      says: /the relay sent something this game does not understand/ },
    { name: 'a game message of no kind', send: (ws) => ws.send(Buffer.from([0xee, 1, 2, 3])), from: 'partner',
      words: 'The other device sent something\nthis game could not read.',
      says: /the other device sent a message this game does not understand/ },
  ];
  try {
    for (const c of cases) {
      const relay = await fakeRelay(c.send);
      const dev = await openDevice(browser, 'rubbish-360x640', phoneContext(PHONES[1]),
        pageUrl(site.url, PAGE_ARGS) + '&relay=' + encodeURIComponent(relay.url) + '#join=ABCDEF');
      await dev.waitFor((t) => last(t, 'MessageText') !== undefined, 'words', 15000);
      assert.equal(last(dev.trace(), 'MessageText'), c.words, c.name);
      assert.deepEqual(values(dev.trace(), 'online', 'from', 'kind', 'malformed'), [c.from], c.name);
      assert.ok(dev.said.some((l) => c.says.test(l)), `${c.name}: ${dev.said.join(' | ')}`);
      if (c.from === 'partner') await dev.shot('malformed');
      // The game runs on behind its message: nothing crashed, nothing closed.
      await sleep(1000);
      assert.deepEqual(dev.errors, [], c.name);
      assert.doesNotMatch(await dev.page.locator('#status').innerText(), /Closed/, c.name);
      await dev.context.close();
      await relay.close();
    }
  } finally {
    await browser.close();
    await site.close();
  }
}

describe('the page online', { concurrency: true }, () => {
  test('a phone joins a native host by its link, taps its ready panel and plays the whole match', { timeout: 300000 },
    () => withSite('zorbo-online-link', joinByLink));
  test('a phone hosts, a native device joins by the code: a match, a rematch, and both go home', { timeout: 360000 },
    () => withSite('zorbo-online-host', pageHostsRematchAndHome));
  test('two phones meet by the code typed on the keypad, play, and the one who leaves is noticed', { timeout: 300000 },
    () => withSite('zorbo-online-pages', pageVersusPage));
  test('the page ends its match with words when the relay or the partner sends rubbish, and plays on',
    { timeout: 120000 }, rubbish);
});
