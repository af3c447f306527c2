// What the game writes to stdout and stderr reaches the page a line a call:
// web/print_lines.js on a stand-in for the runtime's terminal, which (like
// the real one) takes a byte a call and prints on each newline.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { fileURLToPath } from 'node:url';
import { siteAndBrowser, openPage, PHONES, phoneContext, pageUrl } from './support.mjs';

const source = fs.readFileSync(path.join(path.dirname(fileURLToPath(import.meta.url)), '..', 'print_lines.js'), 'utf8');

// The terminal as the runtime has it: a byte a call into tty.output, each
// newline printed; its flush prints the rest.
function terminal() {
  const calls = { out: [], err: [], bytes: 0 };
  const lineOf = (tty) => Buffer.from(tty.output.map((b) => b & 255)).toString('utf8');
  const ops = (print) => ({
    put_char(tty, val) {
      calls.bytes++;
      if (val === null || val === 10) {
        print(lineOf(tty));
        tty.output = [];
      } else if (val !== 0) tty.output.push(val);
    },
    flush(tty) {
      if (tty.output.length) print(lineOf(tty));
      tty.output = [];
    },
  });
  const TTY = {
    default_tty_ops: ops((t) => calls.out.push(t)),
    default_tty1_ops: ops((t) => calls.err.push(t)),
    stream_ops: {
      write(stream, buffer, offset, length) {
        for (let i = 0; i < length; i++) stream.tty.ops.put_char(stream.tty, buffer[offset + i]);
        return length;
      },
    },
  };
  const Module = { preRun: [] };
  vm.runInNewContext(source, {
    Module, TTY, TextDecoder, Date,
    out: (t) => calls.out.push(t), err: (t) => calls.err.push(t),
  });
  for (const f of Module.preRun) f();
  const device = (ops) => ({ tty: { output: [], ops }, node: { timestamp: 0 } });
  const heap = new Int8Array(256);  // the runtime's writes come from its signed heap view
  const write = (stream, bytes) => {
    const at = 17;  // anywhere in the heap
    heap.set(Int8Array.from(bytes), at);
    assert.equal(TTY.stream_ops.write(stream, heap, at, bytes.length, 0), bytes.length);
  };
  return { TTY, calls, stdout: device(TTY.default_tty_ops), stderr: device(TTY.default_tty1_ops), device, write };
}

const utf8 = (s) => [...Buffer.from(s, 'utf8')];

test('each line of stdout and stderr is printed in one call, byte by byte never', () => {
  const cases = [
    { name: 'two lines in one write', writes: [['stdout', 'a {"frame":1}\nb\n']], out: ['a {"frame":1}', 'b'], err: [] },
    { name: 'a line in two writes', writes: [['stdout', '{"ev'], ['stdout', 'ent":"tap"}\n']], out: ['{"event":"tap"}'], err: [] },
    { name: 'an empty line', writes: [['stdout', '\n']], out: [''], err: [] },
    { name: 'stderr to its own', writes: [['stderr', '[log] warning: x\n'], ['stdout', 'y\n']], out: ['y'], err: ['[log] warning: x'] },
    { name: 'a letter cut between writes', writes: [['stdout', [...utf8('불러'), ...utf8('오')].slice(0, 7)], ['stdout', [...utf8('오')].slice(1).concat([10])]], out: ['불러오'], err: [] },
    { name: 'a zero byte dropped', writes: [['stdout', [104, 0, 105, 10]]], out: ['hi'], err: [] },
  ];
  for (const c of cases) {
    const t = terminal();
    for (const [to, what] of c.writes) t.write(t[to], typeof what === 'string' ? utf8(what) : what);
    assert.deepEqual(t.calls.out, c.out, c.name);
    assert.deepEqual(t.calls.err, c.err, c.name);
    assert.equal(t.calls.bytes, 0, `${c.name}: no byte went through the terminal's put_char`);
  }
});

test('a line not ended yet waits, and the terminal flush prints it', () => {
  const t = terminal();
  t.write(t.stdout, utf8('done\nhalf'));
  assert.deepEqual(t.calls.out, ['done']);
  t.TTY.default_tty_ops.flush(t.stdout.tty);
  assert.deepEqual(t.calls.out, ['done', 'half']);
});

test('another terminal keeps its own byte-by-byte way', () => {
  const t = terminal();
  const seen = [];
  const own = { put_char: (tty, v) => seen.push(v) };
  t.write(t.device(own), utf8('ok\n'));
  assert.deepEqual(seen, utf8('ok\n'));
  assert.deepEqual(t.calls.out, []);
});

// The page as tools use it: the trace on the console's log, the recording on
// its warnings, each line whole in a message of its own as it happens.
const env = siteAndBrowser();

test('the page prints --trace /dev/stdout and --record /dev/stderr a whole line a message', async () => {
  const { context, page, errors } = await openPage(env.browser, phoneContext(PHONES[0]));
  const logs = [], warnings = [];
  let shop;
  const inShop = new Promise((resolve) => { shop = resolve; });
  page.on('console', (m) => {
    (m.type() === 'warning' ? warnings : m.type() === 'log' ? logs : []).push(m.text());
    if (m.text().includes('"ev":"scene"') && m.text().includes('"Shop"')) shop();
  });
  await page.goto(pageUrl(env.url, ['--trace', '/dev/stdout', '--record', '/dev/stderr', '--lang', 'English'],
    '30 click Shop\n'));
  await inShop;
  // The press reached the recording before the scene changed.
  const deadline = Date.now() + 30000;
  while (!warnings.some((w) => /^\d+ lift /.test(w)) && Date.now() < deadline) await page.waitForTimeout(100);
  assert.equal(await page.evaluate(() => Module.printsWholeLines), true);
  const trace = logs.filter((l) => l.startsWith('{"f":'));
  assert.ok(trace.length > 10, `${trace.length} trace lines`);
  for (const l of trace) assert.doesNotThrow(() => JSON.parse(l), l);
  for (const l of [...logs, ...warnings]) assert.ok(!l.includes('\n'), `one line a message: ${JSON.stringify(l)}`);
  assert.ok(warnings.some((w) => /^0 seed \d+$/.test(w)), warnings.slice(0, 8).join(' | '));
  assert.ok(warnings.some((w) => /^\d+ touch /.test(w)) && warnings.some((w) => /^\d+ lift /.test(w)),
    warnings.slice(0, 12).join(' | '));
  assert.deepEqual(errors, []);
  await context.close();
});
