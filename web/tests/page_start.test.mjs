// How the page starts, in the order a phone's first visit sees it: its
// progress, over the title's layout in the page's own shapes, is painted
// before any large download begins, that paint stays
// the largest of the page's own, the game compiles as it streams in, and
// the progress counts up to the game.
import test from 'node:test';
import assert from 'node:assert/strict';
import { siteAndBrowser, openPage, PHONES, phoneContext, pageUrl, waitForTrace, pageTrace, values, startTasks } from './support.mjs';

const env = siteAndBrowser();

test('the first paint comes before the big downloads, and the game compiles streaming', async () => {
  const { context, page, errors } = await openPage(env.browser, phoneContext(PHONES[0]));
  await page.addInitScript(() => {
    window.seen = { lcp: [], status: [], compiles: [] };
    new PerformanceObserver((l) => {
      for (const e of l.getEntries()) window.seen.lcp.push({ at: e.startTime, id: e.element ? e.element.id : null });
    }).observe({ type: 'largest-contentful-paint', buffered: true });
    for (const how of ['instantiateStreaming', 'instantiate', 'compile', 'compileStreaming']) {
      const real = WebAssembly[how];
      WebAssembly[how] = function (...a) {
        window.seen.compiles.push(how);
        return real.apply(this, a);
      };
    }
    document.addEventListener('DOMContentLoaded', () => {
      const look = document.getElementById('look').getBoundingClientRect();
      window.seen.look = look.width > 0 && look.height > 0;
      const status = document.getElementById('status');
      window.seen.status.push(status.firstChild ? status.firstChild.textContent : '');
      new MutationObserver(() => {
        const t = status.firstChild ? status.firstChild.textContent : '';
        if (t !== window.seen.status[window.seen.status.length - 1]) window.seen.status.push(t);
      }).observe(status, { childList: true, characterData: true, subtree: true });
    });
  });
  await page.goto(pageUrl(env.url, ['--trace', '/trace.jsonl', '--lang', 'English']));
  await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('Main'), 'the title');
  // (the progress stays up until the title's first frame is drawn)
  await page.waitForFunction(() => Module.shown, null, { timeout: 60000, polling: 50 });
  const r = await page.evaluate(() => ({
    ...window.seen,
    lookGone: getComputedStyle(document.getElementById('look')).display === 'none',
    fcp: performance.getEntriesByName('first-contentful-paint')[0].startTime,
    requests: performance.getEntriesByType('resource').map((e) => ({ name: e.name.replace(/^.*\//, ''), at: e.startTime })),
  }));
  // The downloads the title waits for start after the first paint, so it
  // is not held back by them.
  for (const big of ['zorbo.wasm', 'core.data', 'zorbo.js', 'core-data.js']) {
    const asked = r.requests.filter((q) => q.name === big);
    assert.equal(asked.length, 1, `${big} requested ${asked.length} times`);
    assert.ok(asked[0].at >= r.fcp, `${big} requested at ${asked[0].at} ms, before the first paint at ${r.fcp} ms`);
  }
  // The largest paint is the progress's first one: the page's own text
  // changes, but never paints anything larger (the game's canvas is not text).
  assert.deepEqual(r.lcp.map((e) => e.id), ['status']);
  assert.ok(Math.abs(r.lcp[0].at - r.fcp) < 1, `largest paint at ${r.lcp[0].at} ms, first paint at ${r.fcp} ms`);
  assert.deepEqual(r.compiles, ['instantiateStreaming']);
  // The progress counts the title's bytes up, then gives way to the game.
  const shown = r.status.filter((t) => t);
  assert.ok(shown.length >= 2 && shown.every((t) => /^Loading \d+%$/.test(t)), `progress: ${shown}`);
  const pct = shown.map((t) => Number(/\d+/.exec(t)[0]));
  assert.deepEqual(pct, [...pct].sort((a, b) => a - b), `progress went back: ${shown}`);
  assert.ok(pct[pct.length - 1] > 0, `progress: ${shown}`);
  assert.equal(r.status[r.status.length - 1], '', 'the progress stayed over the game');
  // The title's look in the page's own shapes comes with the progress and goes with it.
  assert.equal(r.look, true, 'no title look while loading');
  assert.equal(r.lookGone, true, 'the title look stayed over the game');
  assert.deepEqual(errors, []);
  await context.close();
});

// A phone set to Korean reads the progress in Korean, as the title it opens
// on; a flag's language comes before the phone's.
test('the progress speaks the language the game opens in', async () => {
  const cases = [
    { locale: 'ko-KR', args: [], words: /^불러오는 중 \d+%$/, pvp: '2인 대결' },
    { locale: 'ko-KR', args: ['--lang', 'English'], words: /^Loading \d+%$/, pvp: '2 PLAYERS' },
  ];
  for (const k of cases) {
    const { context, page, errors } = await openPage(env.browser, { ...phoneContext(PHONES[1]), locale: k.locale });
    await page.addInitScript(() => {
      window.said = [];
      document.addEventListener('DOMContentLoaded', () => {
        const status = document.getElementById('status');
        const note = () => {
          const t = status.firstChild ? status.firstChild.textContent : '';
          if (t && t !== window.said[window.said.length - 1]) window.said.push(t);
        };
        note();
        new MutationObserver(note).observe(status, { childList: true, characterData: true, subtree: true });
      });
    });
    await page.goto(pageUrl(env.url, ['--trace', '/trace.jsonl', ...k.args]));
    const t = await waitForTrace(page, (tr) => values(tr, 'text', 'value', 'node', 'PvpLabel').length > 0, 'the title');
    await page.waitForFunction(() => Module.shown, null, { timeout: 60000, polling: 50 });
    const said = await page.evaluate(() => window.said);
    assert.ok(said.length >= 2 && said.every((w) => k.words.test(w)), `${k.locale} ${k.args}: progress ${said}`);
    assert.equal(values(t, 'text', 'value', 'node', 'PvpLabel')[0], k.pvp);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

// The game's start, from its WebAssembly compiled to the title's first frame
// (the task of the game's first draw call), runs as many short tasks, one an
// animation frame, none of them a large share of the whole: a page that
// holds its thread for long is one a phone cannot answer meanwhile. Shares of
// the start's own CPU time, not times, so the machine's load does not move it.
test('the start runs in many short tasks up to the title\'s first frame', async () => {
  const r = await startTasks(env.browser, pageUrl(env.url, ['--lang', 'English']));
  const compiled = r.marks.find((m) => m.name === 'zorbo: compiled');
  assert.ok(compiled && r.firstDraw !== undefined, `marks: ${r.marks.map((m) => m.name)}`);
  const start = r.tasks.filter((t) => t.at + t.ms >= compiled.at && t.at <= r.firstDraw && t.cpuMs >= 1);
  const total = start.reduce((s, t) => s + t.cpuMs, 0);
  const longest = Math.max(...start.map((t) => t.cpuMs));
  const list = start.map((t) => t.cpuMs.toFixed(1)).join(' ');
  assert.ok(start.length >= 8, `the start ran in ${start.length} tasks (CPU ms: ${list})`);
  assert.ok(longest <= 0.3 * total, `one task took ${longest.toFixed(1)} of the start's ${total.toFixed(1)} ms (${list})`);
  assert.deepEqual(r.errors, []);
});

// The page makes the GL context while the game downloads, and the game draws
// with that one into the page's canvas. It makes no audio context before a
// tap (a phone plays nothing before one, and making one holds the page's
// thread); the first tap makes it, the game's sound opens on it and is
// heard: its samples reach the browser, not silence.
test('the game draws on the page\'s GL context, and its sound opens on the page\'s audio context at the first tap', async () => {
  const { context, page, errors } = await openPage(env.browser, phoneContext(PHONES[0]));
  await page.addInitScript(() => {
    window.seen = { audio: [], drawnOn: new Set(), blocks: 0, peak: 0 };
    const Real = window.AudioContext;
    window.AudioContext = class extends Real {
      constructor(...a) {
        super(...a);
        window.seen.audio.push(this);
      }
    };
    const draw = WebGLRenderingContext.prototype.drawElements;
    WebGLRenderingContext.prototype.drawElements = function (...a) {
      window.seen.drawnOn.add(this);
      return draw.apply(this, a);
    };
    const drawArrays = WebGLRenderingContext.prototype.drawArrays;
    WebGLRenderingContext.prototype.drawArrays = function (...a) {
      window.seen.drawnOn.add(this);
      return drawArrays.apply(this, a);
    };
    // The samples SDL hands the browser, block by block.
    const hook = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
    Object.defineProperty(ScriptProcessorNode.prototype, 'onaudioprocess', {
      configurable: true,
      get() { return hook.get.call(this); },
      set(f) {
        hook.set.call(this, (e) => {
          f(e);
          ++window.seen.blocks;
          for (const v of e.outputBuffer.getChannelData(0)) window.seen.peak = Math.max(window.seen.peak, Math.abs(v));
        });
      },
    });
  });
  await page.goto(pageUrl(env.url, ['--trace', '/trace.jsonl', '--lang', 'English']));
  await waitForTrace(page, (t) => values(t, 'scene', 'name').includes('Main') && t.length && t[t.length - 1].f >= 30, 'the title');
  await page.waitForFunction(() => Module.shown, null, { timeout: 60000, polling: 50 });
  const before = await page.evaluate(() => {
    const gl = Module.preinitializedWebGLContext;
    const canvases = [...document.querySelectorAll('canvas')].sort((a, b) => b.width * b.height - a.width * a.height);
    return {
      audio: window.seen.audio.length,
      sdl: !!(Module.SDL2 && Module.SDL2.audioContext),
      drawnOnPagesOnly: window.seen.drawnOn.size === 1 && window.seen.drawnOn.has(gl),
      onLargestCanvas: gl.canvas === canvases[0] && gl.canvas.id === 'canvas',
    };
  });
  assert.deepEqual(before, { audio: 0, sdl: false, drawnOnPagesOnly: true, onLargestCanvas: true });
  // A tap where the title has no control (the arena beside its logo).
  await page.touchscreen.tap(30, 250);
  await page.waitForFunction(() => window.seen.peak > 0.001, null, { timeout: 30000, polling: 100 })
    .catch(() => {});
  const after = await page.evaluate(() => {
    const ctx = Module.SDL2 && Module.SDL2.audioContext;
    const node = Module.SDL2 && Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
    return {
      audio: window.seen.audio.length,
      theOne: ctx === window.seen.audio[0],
      state: ctx && ctx.state,
      sdlPlaysOnIt: !!node && node.context === ctx,
      heard: window.seen.blocks > 0 && window.seen.peak > 0.001,
    };
  });
  assert.deepEqual(after, { audio: 1, theOne: true, state: 'running', sdlPlaysOnIt: true, heard: true });
  const logs = values(await pageTrace(page), 'log', 'text');
  assert.deepEqual(logs.filter((l) => /no device/.test(l)), []);
  assert.deepEqual(errors, []);
  await context.close();
});
