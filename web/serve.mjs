// Serves the built page on 127.0.0.1 only, Brotli- or gzip-compressed where
// the browser takes it. Stops by itself after a while with no requests. With
// a relay, WebSockets opened at /relay are passed on to it: the page's
// default relay is its own host's /relay, as behind a deployment's proxy.
//   node web/serve.mjs SITE_DIR [--port N] [--idle-minutes M] [--relay HOST:PORT]
// As a module: startServer(dir, {port, relay}) -> {server, url, close()}.
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import crypto from 'node:crypto';
import net from 'node:net';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.ogg': 'audio/ogg', '.wav': 'audio/wav', '.ttf': 'font/ttf', '.txt': 'text/plain; charset=utf-8',
  '.md': 'text/plain; charset=utf-8', '.data': 'application/octet-stream',
};

export function startServer(dir, { port = 0, idleMinutes = 0, log = false, relay = null } = {}) {
  const root = path.resolve(dir);
  const cache = new Map();  // path -> {raw, gz, br, etag, mtime}
  let timer = null;
  const server = http.createServer((req, res) => {
    if (timer) timer.refresh();
    let rel;
    try {
      rel = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (rel.endsWith('/')) rel += 'index.html';
    const file = path.resolve(root, '.' + rel);
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
        return;
      }
      let entry = cache.get(file);
      if (!entry || entry.mtime !== st.mtimeMs) {
        const raw = fs.readFileSync(file);
        // The build leaves a Brotli copy (FILE.br) beside its large files:
        // the best setting takes seconds, too long for a request.
        let br = null;
        try {
          if (fs.statSync(file + '.br').mtimeMs >= st.mtimeMs) br = fs.readFileSync(file + '.br');
        } catch {
          br = null;
        }
        if (!br) br = zlib.brotliCompressSync(raw, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 5 } });
        entry = { raw, gz: zlib.gzipSync(raw, { level: 9 }), br, mtime: st.mtimeMs,
                  etag: '"' + crypto.createHash('sha1').update(raw).digest('hex').slice(0, 20) + '"' };
        cache.set(file, entry);
      }
      const headers = {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache', 'ETag': entry.etag, 'Vary': 'Accept-Encoding',
        'X-Content-Type-Options': 'nosniff',
      };
      if (req.headers['if-none-match'] === entry.etag) {
        res.writeHead(304, headers).end();
        return;
      }
      const accepts = req.headers['accept-encoding'] || '';
      const br = /\bbr\b/.test(accepts) && entry.br.length < entry.raw.length;
      const gzip = !br && /\bgzip\b/.test(accepts) && entry.gz.length < entry.raw.length;
      const body = br ? entry.br : gzip ? entry.gz : entry.raw;
      if (br || gzip) headers['Content-Encoding'] = br ? 'br' : 'gzip';
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      if (log) console.log(`${req.method} ${rel} ${body.length}`);
      res.end(req.method === 'HEAD' ? undefined : body);
    });
  });
  const tunnels = new Set();
  server.on('upgrade', (req, socket, head) => {
    if (timer) timer.refresh();
    if (!relay || new URL(req.url, 'http://127.0.0.1').pathname !== '/relay') {
      socket.end('HTTP/1.1 404 Not Found\r\nConnection: close\r\n\r\n');
      return;
    }
    // The request goes on as it came; from then on bytes flow both ways.
    const [host, p] = [relay.slice(0, relay.lastIndexOf(':')), Number(relay.slice(relay.lastIndexOf(':') + 1))];
    const up = net.connect(p, host, () => {
      let lines = `${req.method} ${req.url} HTTP/1.1\r\n`;
      for (let i = 0; i < req.rawHeaders.length; i += 2) lines += `${req.rawHeaders[i]}: ${req.rawHeaders[i + 1]}\r\n`;
      up.write(lines + '\r\n');
      if (head.length) up.write(head);
      up.pipe(socket);
      socket.pipe(up);
    });
    tunnels.add(up);
    const end = () => { tunnels.delete(up); up.destroy(); socket.destroy(); };
    up.on('error', () => { socket.end('HTTP/1.1 502 Bad Gateway\r\nConnection: close\r\n\r\n'); end(); });
    up.on('close', end);
    socket.on('error', end);
    socket.on('close', end);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      const url = `http://127.0.0.1:${server.address().port}/`;
      const close = () => new Promise((r) => {
        clearTimeout(timer);
        for (const t of tunnels) t.destroy();
        server.closeAllConnections?.();
        server.close(() => r());
      });
      if (idleMinutes > 0) {
        timer = setTimeout(() => {
          console.log(`web-run: no requests for ${idleMinutes} minutes; stopping`);
          close();
        }, idleMinutes * 60000);
      }
      resolve({ server, url, close });
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const argv = process.argv.slice(2);
  const dir = argv.find((a, i) => !a.startsWith('--') && !(argv[i - 1] || '').startsWith('--')) || 'build-web/site';
  const opt = (name, dflt) => { const i = argv.indexOf(name); return i >= 0 ? Number(argv[i + 1]) : dflt; };
  const relayAt = argv.indexOf('--relay') >= 0 ? argv[argv.indexOf('--relay') + 1] : null;
  if (!fs.existsSync(path.join(dir, 'index.html'))) {
    console.error(`web-run: no page in ${dir}; run make web first`);
    process.exit(1);
  }
  const { url } = await startServer(dir, { port: opt('--port', 8080), idleMinutes: opt('--idle-minutes', 60),
    relay: relayAt });
  console.log(`web-run: serving ${dir} at ${url} (127.0.0.1 only; stops after an hour with no requests, or Ctrl-C)`);
}
