// Shared by the online tests: processes, a relay of the native build, the
// devices' flags and scripts, and the part of a trace both devices share.
import fs from 'node:fs';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { NATIVE, values } from './support.mjs';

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

// ---- a page as an online device

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Where a point of the game's canvas is on the page: the canvas is 1080
// canvas pixels wide (it takes the phone's shape), x right and y up from its
// middle; `from: 'bottomRight'` counts both in from that corner instead.
export async function canvasPoint(page, x, y, from = 'middle') {
  return page.evaluate(([cx, cy, corner]) => {
    const r = document.querySelector('canvas').getBoundingClientRect();
    const k = r.width / 1080;
    if (corner === 'bottomRight') return { x: r.right - cx * k, y: r.bottom - cy * k };
    return { x: r.left + r.width / 2 + cx * k, y: r.top + r.height / 2 - cy * k };
  }, [x, y, from]);
}

// The buttons the online tests tap, where the scenes put them (canvas
// pixels; scene_main.cpp, scene_online.cpp, scene_pvp.cpp, arena_controls.cpp).
const KEYS = 'ABCDEFGHJKMNPRSTUVWXYZ';
export const AT = {
  Online: [0, -300], Host: [0, 160], Join: [0, -60], CodeGo: [170, -350], Select: [0, -300],
  Grab: [125, 130, 'bottomRight'], Pause: [-458, 0], PauseHome: [0, -420],
  Rematch: [-160, -730], Home: [160, -730], EndHome: [0, -250],
  // Six keys a row, 165 apart, the first row's middle 290 above the canvas's.
  key: (letter) => {
    const i = KEYS.indexOf(letter), row = Math.floor(i / 6), inRow = Math.min(6, KEYS.length - row * 6);
    return [((i % 6) - (inRow - 1) / 2) * 165, 290 - row * 150];
  },
};

// A phone's page of the game in a context of its own, its trace read from
// the console (--trace /dev/stdout); `said` is the rest of the console.
export async function openDevice(browser, phone, contextOptions, url) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const lines = [], said = [], errors = [];
  page.on('console', (m) => (m.text().startsWith('{"f":') ? lines : said).push(m.text()));
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(url);
  const trace = () => lines.map((l) => JSON.parse(l));
  const dev = {
    phone, page, context, said, errors, trace,
    tap: async (name, ...arg) => {
      const [x, y, from] = typeof AT[name] === 'function' ? AT[name](...arg) : AT[name];
      const p = await canvasPoint(page, x, y, from);
      await page.touchscreen.tap(p.x, p.y);
    },
    // Waits (real time) until cond(trace) holds.
    waitFor: async (cond, what, ms = 30000) => {
      for (const end = Date.now() + ms; Date.now() < end; await sleep(200)) if (cond(trace())) return;
      throw new Error(`${phone}: timed out waiting for ${what}; last events ${JSON.stringify(trace().slice(-3))}`);
    },
    // Taps until cond(trace) holds: a tap while the scene still waits for
    // its files lands on nothing.
    tapUntil: async (name, cond, what, tries = 40, ...arg) => {
      for (let i = 0; i < tries; ++i) {
        await dev.tap(name, ...arg);
        for (let j = 0; j < 5; ++j) {
          await sleep(150);
          if (cond(trace())) return;
        }
      }
      throw new Error(`${phone}: tapping ${name} did not bring ${what}; last events ${JSON.stringify(trace().slice(-3))}`);
    },
    shot: async (name) => {
      if (process.env.ZORBO_SHOTS) await page.screenshot({ path: path.join(process.env.ZORBO_SHOTS, `${phone}-${name}.png`) });
    },
  };
  return dev;
}

// How many events of a kind the trace holds (a later tap's news is one more).
export const count = (trace, ev, where, is) => values(trace, ev, 'ev', where, is).length;

// Each shared match's events, from its start event to its result's score,
// without the rematch's words (which device asked first is its own) and
// the logs (the builds' sound devices differ).
export function matches(trace) {
  const out = [];
  let on = false;
  for (const e of trace) {
    if (e.ev === 'online' && e.kind === 'start') {
      out.push([]);
      on = true;
    }
    if (!on || e.ev === 'log' || (e.ev === 'text' && e.node === 'RematchText')) continue;
    out[out.length - 1].push(JSON.stringify(e));
    if (e.ev === 'text' && e.node === 'ResultScore') on = false;
  }
  return out;
}

// Two devices' matches agree event for event; the first parting in words.
export function sameMatches(a, b, names) {
  const am = matches(a), bm = matches(b);
  if (am.length !== bm.length) return `${names[0]} played ${am.length} matches, ${names[1]} ${bm.length}`;
  for (let m = 0; m < am.length; ++m) {
    let i = am[m].findIndex((e, k) => e !== bm[m][k]);
    if (i < 0 && am[m].length !== bm[m].length) i = am[m].length;
    if (i >= 0)
      return `match ${m} parts at event ${i}:\n  ${names[0]} ${am[m][i]}\n  ${names[1]} ${bm[m][i]}`;
  }
  return null;
}
