// A phone's first visit on the slow link: the title plays after little,
// and the early walk through the shop and a match never freezes.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { siteAndBrowser, PHONES, phoneContext, firstVisitWalk, SITE, values } from './support.mjs';

const env = siteAndBrowser();

test('no script of the page fetches synchronously', () => {
  const page = fs.readFileSync(path.join(SITE, 'zorbo-page.js'), 'utf8');
  assert.doesNotMatch(page, /XMLHttpRequest/);
});

test('a first visit on Fast 3G: a small title, then shop and match with no scene built or decoded on one frame', async () => {
  const context = await env.browser.newContext(phoneContext(PHONES[0]));
  const walk = await firstVisitWalk(context, env.url, { cpuRate: 1, taskTimes: true });
  assert.ok(walk.toTitle.bytes <= 1.5e6, `the title played after ${walk.toTitle.bytes} bytes`);
  // After the title's first frame, the CPU time of the main thread's longest
  // task, not its span nor the frames: on this shared machine, with a slowed
  // CPU (its slowing counts as the page's own CPU time) and a software GPU,
  // those swing with the machine's load, from 100 to 280 ms for the same work.
  // A scene's pictures decode a slice a frame (the shop's all on one frame
  // took 77 to 99 ms here), and its frame is made ready over frames (its
  // strings, its uploads); the walk reads only the trace's new lines (reading
  // it whole every poll took 29 to 53 ms at the end). The longest task left
  // takes 13 to 17 ms (37 to 60 on a CPU four times slower).
  // bench/web/measure.sh --walk reports the gaps and the spans at a slowed CPU.
  assert.ok(walk.longestTaskCpuMs <= 40, `a task of the main thread took ${walk.longestTaskCpuMs} ms of CPU`);
  // A wait on the network between frames (6 to 20 s) would show in the frames.
  assert.ok(walk.longestGapMs <= 1000, `the page froze for ${walk.longestGapMs} ms`);
  // The shop was tapped before its pictures were in: it waited, drawing.
  assert.ok(walk.waited.includes('Shop'), `no scene waited: ${walk.waited}`);
  const shown = values(walk.trace, 'text', 'value', 'node', 'SceneLoadingText');
  assert.ok(shown.length > 0 && shown.every((v) => /^Loading \d+%$/.test(v)), `progress: ${shown.slice(0, 3)}`);
  // The music and the match's sounds were decoded by the browser, off the
  // game's thread, before they first played: the match's welcome too.
  const logs = values(walk.trace, 'log', 'text');
  assert.ok(logs.includes('audio: sounds/music/king_of_zorboquix.ogg arrived, playing it now'), 'the music never played');
  assert.deepEqual(logs.filter((l) => /before the browser decoded it/.test(l)), []);
  const decodes = await walk.page.evaluate(() => (Module.zorboDecodes ? Module.zorboDecodes.next - 1 : 0));
  assert.ok(decodes >= 1 + 15, `the browser decoded ${decodes} sounds, not the music and the 15 voices`);
  await context.close();
});

test('the manifest makes an installable app: an id and a maskable icon', async () => {
  const manifest = JSON.parse(fs.readFileSync(path.join(SITE, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.id, './');
  const maskable = manifest.icons.filter((i) => i.purpose.split(' ').includes('maskable'));
  assert.equal(maskable.length, 1);
  assert.ok(fs.existsSync(path.join(SITE, maskable[0].src)));
});
