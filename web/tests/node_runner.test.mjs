// The headless runner built for Node plays the same scripted runs as the
// native runner, with the same seed, and its trace passes the same checks.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { matchScript, runHeadless, tempDir, values } from './support.mjs';

// Where two traces first part, or null when they agree event for event. The
// folders each run was given are left out: they differ by design.
function firstDifference(a, b) {
  const clean = (e) => JSON.stringify(e).replace(/(native|node)-data/g, 'DATA');
  for (let i = 0; i < Math.max(a.length, b.length); ++i) {
    if (i >= a.length || i >= b.length || clean(a[i]) !== clean(b[i])) {
      return { index: i, native: a[i] ? clean(a[i]) : '(ended)', node: b[i] ? clean(b[i]) : '(ended)' };
    }
  }
  return null;
}

function runBoth(name, args, script) {
  const dir = tempDir('zorbo-web-' + name);
  if (script) {
    fs.writeFileSync(path.join(dir, 'play.txt'), script);
    args = [...args, '--input', path.join(dir, 'play.txt')];
  }
  const native = runHeadless('native', args, dir);
  const node = runHeadless('node', args, dir);
  assert.equal(native.status, 0, 'native run: ' + native.stderr);
  assert.equal(node.status, 0, 'node run: ' + node.stderr);
  const diff = firstDifference(native.trace, node.trace);
  console.log(diff === null
    ? `${name}: native and Node traces identical, ${native.trace.length} events`
    : `${name}: traces first differ at event ${diff.index}:\n  native ${diff.native}\n  node   ${diff.node}`);
  // Node has no sound device (the browser build's SDL has no threads for its
  // silent driver): apart from saying so, the runs should agree.
  const quiet = (t) => t.filter((e) => !(e.ev === 'log' && /^audio: no device/.test(e.text)));
  const rest = firstDifference(quiet(native.trace), quiet(node.trace));
  console.log(rest === null
    ? `${name}: identical apart from the missing sound device, ${quiet(native.trace).length} events`
    : `${name}: apart from the sound device, first differ at event ${rest.index}:\n  native ${rest.native}\n  node   ${rest.node}`);
  fs.rmSync(dir, { recursive: true, force: true });
  return { native: native.trace, node: node.trace, diff };
}

test('the title under Node matches the native title', () => {
  const { native, node } = runBoth('title', ['--headless', '--scene', 'Main', '--frames', '120', '--seed', '3',
    '--lang', 'Korean', '--ads', 'none']);
  for (const trace of [native, node]) {
    assert.deepEqual(values(trace, 'scene', 'name'), ['Main']);
    assert.deepEqual(values(trace, 'pref', 'value', 'key', 'GameLanguage'), ['Korean']);
    assert.ok(values(trace, 'text', 'value', 'node', 'PvpLabel').includes('2인 대결'));
  }
  assert.deepEqual(values(node, 'text', 'value'), values(native, 'text', 'value'));
});

test('a whole two-player match under Node ends as the native one does', () => {
  const args = ['--headless', '--scene', 'Main', '--frames', '3900', '--seed', '7', '--ads', 'house',
    '--lang', 'English'];
  const { native, node } = runBoth('match', args, matchScript());
  for (const trace of [native, node]) {
    assert.deepEqual(values(trace, 'scene', 'name'), ['Main', 'PlayerVsPlayer', 'Main']);
    assert.equal(values(trace, 'sfx', 'id', 'id', 'GameOver').length, 1);
    const result = values(trace, 'text', 'value', 'node', 'ResultScore');
    assert.equal(result.length, 1);
    assert.match(result[0], / {2}: {2}/);
    assert.ok(values(trace, 'announce', 'id').includes('FirstBlood'));
  }
  // The same seed and script give the same match: scene order, score and result.
  assert.deepEqual(values(node, 'scene', 'name'), values(native, 'scene', 'name'));
  assert.deepEqual(values(node, 'text', 'value', 'node', 'ResultScore'),
    values(native, 'text', 'value', 'node', 'ResultScore'));
  assert.deepEqual(values(node, 'scene', 'f'), values(native, 'scene', 'f'));
});

test('the Node runner refuses a bad flag with a message, like the native one', () => {
  const dir = tempDir('zorbo-web-badflag');
  const r = runHeadless('node', ['--headless', '--frames', 'many'], dir);
  assert.equal(r.status, 2);
  assert.match(r.stderr, /--frames needs a whole number/);
  fs.rmSync(dir, { recursive: true, force: true });
});
