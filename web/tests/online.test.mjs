// Online matches across builds, all on 127.0.0.1: a native headless device
// against the Node runner through a relay (traces equal event for event from
// the start event on), and what the Node runner does with a relay that sends
// it rubbish (a stand-in relay of npm's ws).
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { NATIVE, SITE, WEB, parseTrace, tempDir, values } from './support.mjs';
import { device, fakeRelay, randomMatchScript, shared, start, startRelay } from './online_support.mjs';
import { startServer } from '../serve.mjs';

const node = (args) => [path.join(WEB, 'cmake', 'zorbo_node.js'), ...args];

test('a native device and the Node runner play one whole match through a relay', { timeout: 240000 }, async () => {
  const relay = await startRelay(['--delay-ms', '30', '--jitter-ms', '10']);
  const dir = tempDir('zorbo-online');
  try {
    const frames = 61 * 60 + 240;  // the 60 s match and its result card, with time for stalls
    const host = device(dir, 'host', frames, randomMatchScript(31, frames));
    const joiner = device(dir, 'joiner', frames, randomMatchScript(32, frames));
    let joined = null;
    const h = start(path.join(NATIVE, 'zorbo'), [...host.args, '--relay', relay.url, '--online-host', '--seed', '9'],
      (line) => {
        const m = /^room ([A-Z]{6})$/.exec(line);
        if (m && !joined) joined = start(process.execPath, node([...joiner.args, '--relay', relay.url, '--online-join', m[1]]));
      });
    const hr = await h.done;
    assert.ok(joined, 'the host printed no room: ' + hr.stderr);
    const jr = await joined.done;
    assert.equal(hr.status, 0, 'native host: ' + hr.stderr);
    assert.equal(jr.status, 0, 'Node joiner: ' + jr.stderr);

    const ht = parseTrace(fs.readFileSync(host.trace, 'utf8'));
    const jt = parseTrace(fs.readFileSync(joiner.trace, 'utf8'));
    const upTo = Math.min(ht[ht.length - 1].f, jt[jt.length - 1].f);
    const hm = shared(ht, upTo), jm = shared(jt, upTo);
    assert.match(hm[0], /"kind":"start","seed":"9"/);
    const diff = hm.findIndex((e, i) => e !== jm[i]);
    assert.equal(diff, -1, `the traces part at event ${diff}:\n  native ${hm[diff]}\n  node   ${jm[diff]}`);
    assert.equal(hm.length, jm.length);
    for (const t of [ht, jt]) assert.deepEqual(values(t, 'online', 'frame', 'kind', 'desync'), []);
    const result = values(ht, 'text', 'value', 'node', 'ResultScore');
    assert.equal(result.length, 1, 'the match reached its result card');
    assert.match(result[0], / {2}: {2}/);
    console.log(`native vs Node: ${hm.length} shared events up to frame ${upTo}, result ${result[0]}`);
  } finally {
    await relay.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

// A WebSocket of npm's ws; resolves with the first `count` text messages after sending `lines`.
async function talk(url, lines, count) {
  const require = createRequire(import.meta.url);
  const Ws = require(process.env.ZORBO_WS || 'ws');
  const ws = new Ws(url);
  const got = [];
  await new Promise((resolve, reject) => {
    ws.on('open', () => lines.forEach((l) => ws.send(l)));
    ws.on('message', (d) => { got.push(d.toString()); if (got.length === count) resolve(); });
    ws.on('error', reject);
    ws.on('close', () => resolve());
  });
  ws.close();
  return got;
}

test("the page's server passes /relay on to the relay beside it, and nothing else", async () => {
  const relay = await startRelay();
  const site = await startServer(SITE, { port: 0, relay: relay.at });
  try {
    const base = site.url.replace('http://', 'ws://');
    assert.deepEqual(await talk(base + 'relay', ['hello zorbo 1', 'create'], 2).then((g) => g.map((l) => l.split(' ')[0])),
      ['welcome', 'room']);
    await assert.rejects(talk(base + 'elsewhere', ['hello zorbo 1'], 1), /404/);
  } finally {
    await site.close();
    await relay.stop();
  }
  // With no relay beside it, /relay is no WebSocket either.
  const alone = await startServer(SITE, { port: 0 });
  try {
    await assert.rejects(talk(alone.url.replace('http://', 'ws://') + 'relay', ['hello zorbo 1'], 1), /404/);
  } finally {
    await alone.close();
  }
});

test('the Node runner ends its match with words when the relay sends rubbish', { timeout: 120000 }, async () => {
  const cases = [
    { name: 'a line no relay sends', send: (ws) => ws.send('welcome to the party'), from: 'relay',
      says: /the relay sent something this game does not understand/ },
    { name: 'a game message of no kind', send: (ws) => ws.send(Buffer.from([0xee, 1, 2, 3])), from: 'partner',
      says: /the other device sent a message this game does not understand/ },
    { name: 'a ready panel cut short', send: (ws) => ws.send(Buffer.from([1])), from: 'partner',
      says: /the other device sent a message this game does not understand/ },
    { name: 'the connection dropped', send: (ws) => ws.terminate(), left: true,
      says: /no online match: the connection to the relay closed/ },
  ];
  const dir = tempDir('zorbo-online-bad');
  try {
    for (const c of cases) {
      const relay = await fakeRelay(c.send);
      const d = device(dir, c.name.replace(/\W/g, '_'), 600, '');
      const r = await start(process.execPath, node([...d.args, '--relay', relay.url, '--online-join', 'ABCDEF'])).done;
      await relay.close();
      assert.equal(r.status, 1, `${c.name}: ${r.stderr}`);
      assert.match(r.stderr, c.says, c.name);
      assert.doesNotMatch(r.stderr, /Aborted|RuntimeError|exception/i, c.name);
      // The trace tells rubbish from a partner gone.
      const t = parseTrace(fs.readFileSync(d.trace, 'utf8'));
      assert.deepEqual(values(t, 'online', 'from', 'kind', 'malformed'), c.from ? [c.from] : [], c.name);
      assert.equal(values(t, 'online', 'kind', 'kind', 'left').length, c.left ? 1 : 0, c.name);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
