// Prepended to the Node runner. Node has no WebSocket of its own, and the
// runner's online loop never hands the event loop its turn (it paces itself
// and waits with Atomics.wait: the game's coroutines are tail calls, which
// ASYNCIFY cannot unwind). So each socket lives in a worker thread on npm's
// ws, and what it hears is taken synchronously at each Poll of the game
// (Module.zorboPumpSockets), in the order it came.
// Node 20 has no navigator either, where the browser's libraries look for the
// player's languages: the locale of the environment, as natively.
if (typeof navigator === 'undefined') {
  const lang = (process.env.LC_ALL || process.env.LC_MESSAGES || process.env.LANG || '').split('.')[0];
  globalThis.navigator = { languages: lang && lang !== 'C' && lang !== 'POSIX' ? [lang.replace('_', '-')] : [] };
}
if (typeof WebSocket === 'undefined' && typeof require === 'function') {
  const path = require('path');
  const { Worker, MessageChannel, receiveMessageOnPort } = require('worker_threads');
  let wsPath = null;
  for (const where of ['ws', path.join(__dirname, '..', 'node', 'node_modules', 'ws')]) {
    try {
      wsPath = require.resolve(where);
      break;
    } catch {
      // not here
    }
  }
  const sleeper = new Int32Array(new SharedArrayBuffer(4));
  Module['zorboWait'] = (ms) => { Atomics.wait(sleeper, 0, 0, ms); };

  if (wsPath) {
    let port = null;
    const live = new Map();
    let nextId = 1;
    const begin = () => {
      const { port1, port2 } = new MessageChannel();
      const worker = new Worker(`
        const { workerData } = require('worker_threads');
        const Ws = require(workerData.wsPath);
        const port = workerData.port;
        const sockets = new Map();
        port.on('message', (m) => {
          if (m.op === 'open') {
            let s;
            try {
              s = new Ws(m.url);
            } catch (e) {
              port.postMessage({ id: m.id, ev: 'close', code: 1006, reason: e.message, wasClean: false });
              return;
            }
            s.binaryType = 'arraybuffer';
            sockets.set(m.id, s);
            s.on('open', () => port.postMessage({ id: m.id, ev: 'open' }));
            s.on('message', (data, binary) => port.postMessage({ id: m.id, ev: 'message',
              data: binary ? data : Buffer.from(data).toString('utf8') }));
            s.on('error', () => {});  // its close follows and says it
            s.on('close', (code, reason) => {
              sockets.delete(m.id);
              port.postMessage({ id: m.id, ev: 'close', code, reason: reason.toString(), wasClean: code === 1000 });
            });
          } else if (sockets.has(m.id)) {
            const s = sockets.get(m.id);
            if (m.op === 'send') s.send(m.data);
            if (m.op === 'close') s.close(m.code, m.reason);
          }
        });
      `, { eval: true, workerData: { wsPath, port: port2 }, transferList: [port2] });
      worker.unref();  // the runner's end ends the process
      port = port1;
    };
    class PolledWebSocket {
      constructor(url) {
        if (!port) begin();
        this.url = url;
        this.readyState = 0;
        this.binaryType = 'blob';
        this.bufferedAmount = 0;
        this.extensions = '';
        this.protocol = '';
        this.id = nextId++;
        live.set(this.id, this);
        port.postMessage({ op: 'open', id: this.id, url: String(url) });
      }
      send(data) {
        if (this.readyState !== 1) throw new Error('the socket is not open');
        // A view of the WebAssembly's memory: only its bytes go.
        port.postMessage({ op: 'send', id: this.id, data: typeof data === 'string' ? data : data.slice() });
      }
      close(code, reason) {
        if (this.readyState >= 2) return;
        this.readyState = 2;
        port.postMessage({ op: 'close', id: this.id, code, reason });
      }
    }
    Object.assign(PolledWebSocket, { CONNECTING: 0, OPEN: 1, CLOSING: 2, CLOSED: 3 });
    globalThis.WebSocket = PolledWebSocket;
    Module['zorboPumpSockets'] = () => {
      for (let got; port && (got = receiveMessageOnPort(port));) {
        const m = got.message, s = live.get(m.id);
        if (!s) continue;
        if (m.ev === 'open') {
          s.readyState = 1;
          if (s.onopen) s.onopen({});
        } else if (m.ev === 'message') {
          if (s.onmessage) s.onmessage({ data: m.data });  // text, or an ArrayBuffer
        } else if (m.ev === 'close') {
          s.readyState = 3;
          live.delete(m.id);
          if (s.onclose) s.onclose({ code: m.code, reason: m.reason, wasClean: m.wasClean });
        }
      }
    };
  }
}
