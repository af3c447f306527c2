// Shared by the online tests: processes, a relay of the native build, the
// devices' flags and scripts, and the part of a trace both devices share.
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { NATIVE } from './support.mjs';

// Random presses of a device's four buttons, a few a second (xorshift32, so
// every run of the test plays the same match).
export function randomMatchScript(seed, frames) {
  let x = (seed * 2654435761) >>> 0 || 1;
  const roll = (n) => { x ^= x << 13; x >>>= 0; x ^= x >>> 17; x ^= x << 5; x >>>= 0; return x % n; };
  let s = '';
  for (let f = 5; f < frames; f += 5 + roll(40)) {
    const what = roll(4);
    if (what === 0) s += `${f} click Grab\n`;
    else if (what === 1) s += `${f} click Flash\n`;
    else {
      const w = what === 2 ? 'Left' : 'Right';
      s += `${f} down ${w}\n${f + 3 + roll(30)} up ${w}\n`;
    }
  }
  return s;
}

// Starts `cmd args`; lines of stdout go to onLine; resolves {status, stderr} at its end.
export function start(cmd, args, onLine = () => {}) {
  const child = spawn(cmd, args, { env: { ...process.env, SDL_VIDEODRIVER: 'offscreen', SDL_AUDIODRIVER: 'dummy' } });
  let out = '', err = '';
  child.stdout.on('data', (d) => {
    out += d;
    for (let nl; (nl = out.indexOf('\n')) >= 0; out = out.slice(nl + 1)) onLine(out.slice(0, nl));
  });
  child.stderr.on('data', (d) => { err += d; });
  const done = new Promise((r) => child.on('close', (status) => r({ status, stderr: err })));
  return { child, done };
}

// A zorbo-relay of the native build; resolves {url, stop()}.
export function startRelay(args = []) {
  return new Promise((resolve, reject) => {
    const r = start(path.join(NATIVE, 'zorbo-relay'), ['--listen', '127.0.0.1:0', ...args], (line) => {
      const m = /^listening on (.*)$/.exec(line);
      if (m) resolve({ url: `ws://${m[1]}/`, at: m[1], stop: () => { r.child.kill('SIGTERM'); return r.done; } });
    });
    r.done.then((x) => reject(new Error('the relay did not start: ' + x.stderr)));
  });
}

// A device's flags: its own data folder, trace and script.
export function device(dir, name, frames, script) {
  fs.mkdirSync(path.join(dir, name));
  fs.writeFileSync(path.join(dir, name + '.txt'), script);
  return { trace: path.join(dir, name + '.jsonl'),
    args: ['--headless', '--frames', String(frames), '--data-dir', path.join(dir, name), '--trace',
      path.join(dir, name + '.jsonl'), '--input', path.join(dir, name + '.txt')] };
}

// The events from the start event on, up to frame upTo, as text; `left` is
// one device's own news. Logs differ by build (Node has no sound device).
export function shared(trace, upTo) {
  const from = trace.findIndex((e) => e.ev === 'online' && e.kind === 'start');
  return trace.slice(Math.max(from, 0)).filter((e) => e.f <= upTo && e.ev !== 'log' &&
    !(e.ev === 'online' && e.kind === 'left')).map((e) => JSON.stringify(e));
}

// A stand-in relay: welcomes, pairs the joiner, then sends what the case says.
export async function fakeRelay(then) {
  const require = createRequire(import.meta.url);
  const { WebSocketServer } = require(process.env.ZORBO_WS || 'ws');
  const wss = new WebSocketServer({ host: '127.0.0.1', port: 0 });
  await new Promise((r) => wss.once('listening', r));
  wss.on('connection', (ws) => {
    ws.on('message', (data, binary) => {
      const line = binary ? '' : data.toString();
      if (line.startsWith('hello ')) ws.send('welcome 1');
      if (line.startsWith('join ')) {
        ws.send('paired joiner');
        then(ws);
      }
    });
  });
  return { url: `ws://127.0.0.1:${wss.address().port}/`, close: () => new Promise((r) => wss.close(r)) };
}
