// The title's data package: it carries every file the title shows, so a
// first visit fetches nothing else before the title's first frame, and the
// pictures in it are the assets' own pixels.
import test from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { siteAndBrowser, openPage, pageUrl, PHONES, phoneContext, SITE, WEB } from './support.mjs';

const require = createRequire(path.join(process.env.ZORBO_NODE_MODULES || path.join(WEB, 'node', 'node_modules'), 'x'));
const { PNG } = require('pngjs');

const env = siteAndBrowser();

// The game asks the page whether a file it lacks is coming: on the title,
// for its first frame and the frames after, it never has to.
test('the title lacks no file on a first visit, in either language', async () => {
  for (const lang of ['English', 'Korean']) {
    const { context, page, errors } = await openPage(env.browser, phoneContext(PHONES[0]));
    await page.addInitScript(() => {
      window.lacked = [];
      let m;
      Object.defineProperty(window, 'Module', { configurable: true, get: () => m, set: (v) => {
        m = v;
        const coming = v.zorboAssets && v.zorboAssets.coming;
        if (coming) {
          v.zorboAssets.coming = (rel) => {
            const r = coming(rel);
            if (r) window.lacked.push(rel);
            return r;
          };
        }
      } });
    });
    await page.goto(pageUrl(env.url, ['--lang', lang]));
    await page.waitForFunction(() => window.Module && Module.shown, null, { timeout: 120000, polling: 50 });
    await page.waitForTimeout(1000);
    const lacked = await page.evaluate(() => window.lacked);
    // What comes after the title by design: the music and the plain face.
    const later = (p) => p.startsWith('sounds/music/') || p === 'fonts/NanumGothic.ttf';
    assert.deepEqual([...new Set(lacked)].filter((p) => !later(p)), [], `${lang}: the title lacked files`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// The package's files as the page's file packager lists them.
function packageFiles() {
  const js = fs.readFileSync(path.join(SITE, 'core-data.js'), 'utf8');
  const data = fs.readFileSync(path.join(SITE, 'core.data'));
  const list = JSON.parse(/"files": (\[.*?\])/s.exec(js)[1]);
  return new Map(list.map((f) => [f.filename.replace(/^\/assets\//, ''), data.subarray(f.start, f.end)]));
}

test('the package carries the title\'s files, not what follows it, and its pictures are the assets\' pixels', () => {
  const files = packageFiles();
  for (const f of ['fonts/NanumGothicBold.ttf', 'ui/title_en.png', 'ui/btn_pvp.png', 'arena/floor.jpg',
    'sounds/sfx/button.wav', 'manifest.txt']) {
    assert.ok(files.has(f), `the package lacks ${f}`);
  }
  for (const f of files.keys()) {
    assert.ok(!/^sounds\/music\/|^fonts\/NanumGothic\.ttf$/.test(f), `the package carries ${f}`);
  }
  const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '..', '..');
  const pngs = [...files.keys()].filter((f) => f.endsWith('.png'));
  assert.ok(pngs.length >= 5);
  for (const f of pngs) {
    const a = PNG.sync.read(files.get(f));
    const b = PNG.sync.read(fs.readFileSync(path.join(root, 'assets', f)));
    assert.equal(`${a.width}x${a.height}`, `${b.width}x${b.height}`, f);
    assert.ok(a.data.equals(b.data), `${f}: the package's pixels differ from the asset's`);
  }
});
