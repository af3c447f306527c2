// The browser build's QR code of the join link: its encoder (the npm script
// among the assets) and its picture, run under Node, read back by another
// library's reader (jsQR); too long a text is refused as on the desktop.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { spawnSync } from 'node:child_process';
import { WEB, SITE, tempDir } from './support.mjs';

const require = createRequire(path.join(process.env.ZORBO_NODE_MODULES || path.join(WEB, 'node', 'node_modules'), 'x'));
const jsQR = require('jsqr');
const { PNG } = require('pngjs');
const dir = tempDir('qr');

// Runs the encoder and picture on the bytes; {status, stderr, matrix, png}.
function probe(bytes, maxSide = 420) {
  const input = path.join(dir, 'text.bin');
  const png = path.join(dir, 'qr.png');
  fs.rmSync(png, { force: true });
  fs.writeFileSync(input, bytes);
  const r = spawnSync(process.execPath, [path.join(WEB, 'cmake', 'zorbo_qr_probe.js'), input, png, String(maxSide)],
    { encoding: 'utf8' });
  const matrix = (r.stdout || '').split('\n').filter((l) => l);
  return { status: r.status, stderr: r.stderr || '', matrix, png: fs.existsSync(png) ? PNG.sync.read(fs.readFileSync(png)) : null };
}

// The matrix with a quiet zone of 4 modules, 3 pixels a module.
function matrixPixels(rows) {
  const n = rows.length + 8, scale = 3, side = n * scale;
  const rgba = new Uint8ClampedArray(side * side * 4).fill(255);
  for (let y = 0; y < side; ++y)
    for (let x = 0; x < side; ++x) {
      const row = rows[Math.floor(y / scale) - 4];
      if (row && row[Math.floor(x / scale) - 4] === '1') rgba.fill(0, (y * side + x) * 4, (y * side + x) * 4 + 3);
    }
  return { rgba, side };
}

const read = (rgba, w, h) => {
  const code = jsQR(rgba, w, h, { inversionAttempts: 'dontInvert' });
  return code ? Buffer.from(code.binaryData) : null;
};

test('the matrix and the drawn picture read back as the text, in the smallest version', () => {
  const cases = [
    ['a join link', Buffer.from('https://zorbo.example/play/#join=K7QX2M'), 29],
    ['a link of 200 bytes', Buffer.from('https://relay.example.org/?relay=wss%3A%2F%2F' + 'a'.repeat(145) + '#join=K7QX2M'), 57],
    ['Korean in UTF-8 and a zero byte', Buffer.from('\u{c870}\u{bcf4} \0 join'), 21],
    ['the longest it takes', Buffer.from('z'.repeat(512)), 89],
  ];
  for (const [what, bytes, size] of cases) {
    const r = probe(bytes, 600);
    assert.equal(r.status, 0, `${what}: ${r.stderr}`);
    assert.equal(r.matrix.length, size, what);
    assert.ok(r.matrix.every((row) => row.length === size && /^[01]+$/.test(row)), what);
    const { rgba, side } = matrixPixels(r.matrix);
    assert.deepEqual(read(rgba, side, side), bytes, `${what}: the matrix`);
    assert.deepEqual(read(new Uint8ClampedArray(r.png.data), r.png.width, r.png.height), bytes, `${what}: the picture`);
  }
});

test('an empty or too long text is refused with the reason', () => {
  for (const [bytes, reason] of [[Buffer.alloc(0), 'a QR code needs some text'],
    [Buffer.from('z'.repeat(513)), 'the text is 513 bytes; a QR code here holds at most 512']]) {
    const r = probe(bytes);
    assert.equal(r.status, 2);
    assert.match(r.stderr, new RegExp(reason));
    assert.equal(r.matrix.length, 0);
  }
});

test('the page fetches the encoder after the title, into its offline cache', () => {
  const index = JSON.parse(fs.readFileSync(path.join(SITE, 'assets.json'), 'utf8'));
  assert.ok(index.files.some((f) => f.path === 'lib/qrcode.js'), 'listed among the assets that follow the title');
  assert.ok(fs.existsSync(path.join(SITE, 'assets', 'lib', 'qrcode.js')));
  assert.doesNotMatch(fs.readFileSync(path.join(SITE, 'core-data.js'), 'utf8'), /lib\/qrcode/, 'not in the first visit');
});
