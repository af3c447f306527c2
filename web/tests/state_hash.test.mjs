// Without the network: recorded two-player matches of random input, each
// played whole (to the result card and home) by the native runner and by the
// Node runner, must agree on the state's hash at every second. This is what
// lets two devices of different builds step one shared match.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { NATIVE, WEB, parseTrace, tempDir, values } from './support.mjs';

const MATCHES = 50;
const FRAMES = 3900;  // the 60 s match, its result card and the way home
const PARALLEL = 4;

// A small generator of its own (xorshift32), so each match's script is the
// same on every run of the test.
function generator(seed) {
  let x = (seed * 2654435761) >>> 0 || 1;
  return (n) => {
    x ^= x << 13; x >>>= 0;
    x ^= x >>> 17;
    x ^= x << 5; x >>>= 0;
    return x % n;
  };
}

// Both players walk, fire and flash at random through the whole match.
export function randomMatchScript(seed) {
  const roll = generator(seed);
  const lines = ['30 click PlayerVsPlayer', '60 click P1Select', '62 click P2Select'];
  for (const p of ['P1', 'P2']) {
    for (let f = 100 + roll(10); f < 3560;) {
      const what = roll(4);
      if (what === 0) lines.push(`${f} click ${p}Grab`);
      else if (what === 1) lines.push(`${f} click ${p}Flash`);
      else {
        const dir = what === 2 ? 'Left' : 'Right';
        const hold = 5 + roll(40);
        lines.push(`${f} down ${p}${dir}`, `${f + hold} up ${p}${dir}`);
        f += hold;
      }
      f += 3 + roll(30);
    }
  }
  lines.push('3830 click Home');
  return lines.sort((a, b) => parseInt(a) - parseInt(b)).join('\n') + '\n';
}

function run(kind, args, dir) {
  const traceFile = path.join(dir, `${kind}.jsonl`);
  const full = [...args, '--trace', traceFile, '--data-dir', path.join(dir, `${kind}-data`)];
  const [cmd, argv, env] = kind === 'native'
    ? [path.join(NATIVE, 'zorbo'), full, { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' }]
    : [process.execPath, [path.join(WEB, 'cmake', 'zorbo_node.js'), ...full], process.env];
  return new Promise((resolve) => {
    const child = spawn(cmd, argv, { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    child.on('close', (status) => {
      const trace = fs.existsSync(traceFile) ? parseTrace(fs.readFileSync(traceFile, 'utf8')) : [];
      resolve({ status, stderr, trace });
    });
  });
}

async function playBoth(n, root) {
  const dir = path.join(root, `match-${n}`);
  fs.mkdirSync(dir);
  fs.writeFileSync(path.join(dir, 'play.txt'), randomMatchScript(n));
  const args = ['--headless', '--scene', 'Main', '--frames', String(FRAMES), '--seed', String(1000 + n),
    '--ads', 'none', '--lang', 'English', '--input', path.join(dir, 'play.txt'), '--trace-hash'];
  const [native, node] = await Promise.all([run('native', args, dir), run('node', args, dir)]);
  return { n, native, node };
}

test(`${MATCHES} random whole matches: native and Node agree on every second's state hash`, async () => {
  const root = tempDir('zorbo-hash-matches');
  const started = Date.now();
  const results = [];
  let next = 0;
  await Promise.all(Array.from({ length: PARALLEL }, async () => {
    while (next < MATCHES) results.push(await playBoth(next++, root));
  }));
  let seconds = 0, catches = 0;
  const mismatches = [];
  for (const { n, native, node } of results.sort((a, b) => a.n - b.n)) {
    assert.equal(native.status, 0, `match ${n}, native: ${native.stderr}`);
    assert.equal(node.status, 0, `match ${n}, node: ${node.stderr}`);
    const a = values(native.trace, 'hash', 'value'), b = values(node.trace, 'hash', 'value');
    assert.equal(a.length, Math.floor(FRAMES / 60), `match ${n}: one hash a second`);
    const first = a.findIndex((v, i) => v !== b[i]);
    if (first >= 0 || b.length !== a.length) mismatches.push(`match ${n}: first differs at second ${first}`);
    // Whole matches: each reached its result and went home.
    for (const t of [native.trace, node.trace]) {
      assert.equal(values(t, 'text', 'value', 'node', 'ResultScore').length, 1, `match ${n}: one result`);
      assert.deepEqual(values(t, 'scene', 'name'), ['Main', 'PlayerVsPlayer', 'Main'], `match ${n}`);
    }
    seconds += a.length;
    catches += values(native.trace, 'announce', 'id').length;
  }
  console.log(`state hash: ${MATCHES} matches, ${seconds} seconds compared, ${catches} catches announced, ` +
    `${mismatches.length} mismatched, ${((Date.now() - started) / 1000).toFixed(1)} s`);
  assert.deepEqual(mismatches, []);
  fs.rmSync(root, { recursive: true, force: true });
});
