// The page's start as the browser's main thread ran it: every task from the
// page's load to two seconds after the title's first frame, unthrottled, with
// its span and its thread CPU time, and the page's marks between them.
//   node bench/web/start_tasks.mjs [SITE_DIR] [MIN_MS]   (with ZORBO_CHROMIUM, as measure.sh sets it)
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../web/serve.mjs';
import { SITE, launchBrowser, openPage, PHONES, phoneContext, pageUrl } from '../../web/tests/support.mjs';

// The main thread's tasks of one start: [{at, ms, cpuMs}] in ms from the
// navigation, and the page's performance marks [{at, name}].
export async function startTasks(browser, url, { settleMs = 2000 } = {}) {
  const { context, page } = await openPage(browser, phoneContext(PHONES[0]));
  await page.addInitScript(() => {
    for (const gl of [WebGLRenderingContext, WebGL2RenderingContext]) {
      for (const name of ['drawArrays', 'drawElements']) {
        const draw = gl.prototype[name];
        gl.prototype[name] = function (...a) {
          if (window.firstDrawAt === undefined) window.firstDrawAt = performance.now();
          return draw.apply(this, a);
        };
      }
    }
  });
  await browser.startTracing(page, { categories: ['toplevel', 'blink.user_timing', 'devtools.timeline'] });
  await page.goto(pageUrl(url, ['--lang', 'English']));
  await page.waitForFunction(() => window.firstDrawAt !== undefined, null, { timeout: 120000, polling: 50 });
  await page.waitForTimeout(settleMs);
  const events = JSON.parse((await browser.stopTracing()).toString()).traceEvents;
  const firstDrawAt = await page.evaluate(() => window.firstDrawAt);
  await context.close();
  const main = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain')
    .map((e) => `${e.pid}:${e.tid}`));
  const nav = events.find((e) => e.name === 'navigationStart' && main.has(`${e.pid}:${e.tid}`)) ||
    events.find((e) => e.name === 'TracingStartedInBrowser');
  const t0 = nav ? nav.ts : Math.min(...events.filter((e) => e.ts).map((e) => e.ts));
  const tasks = events.filter((e) => e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask' && main.has(`${e.pid}:${e.tid}`))
    .map((e) => ({ at: (e.ts - t0) / 1000, ms: e.dur / 1000, cpuMs: (e.tdur || 0) / 1000 }));
  const marks = events.filter((e) => e.cat && e.cat.includes('blink.user_timing') && /zorbo/.test(e.name))
    .map((e) => ({ at: (e.ts - t0) / 1000, name: e.name }));
  return { tasks, marks, firstDrawAt };
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const dir = path.resolve(process.argv[2] || SITE);
  const min = Number(process.argv[3] || 5);
  const site = await startServer(dir, { port: 0 });
  const browser = await launchBrowser();
  try {
    const load = os.loadavg().map((x) => x.toFixed(1)).join(' ');
    const r = await startTasks(browser, site.url);
    console.log(`start tasks of ${dir} (load average ${load}); first draw call at ${r.firstDrawAt.toFixed(0)} ms`);
    const rows = [...r.tasks.filter((t) => t.cpuMs >= min || t.ms >= min * 2).map((t) => ({ ...t, kind: 'task' })),
      ...r.marks.map((m) => ({ ...m, kind: 'mark' }))].sort((a, b) => a.at - b.at);
    for (const x of rows) {
      console.log(x.kind === 'mark' ? `  ${x.at.toFixed(0).padStart(6)}  -- ${x.name}`
        : `  ${x.at.toFixed(0).padStart(6)}  task ${x.ms.toFixed(1).padStart(7)} ms  cpu ${x.cpuMs.toFixed(1).padStart(7)} ms`);
    }
    const over = (b) => r.tasks.filter((t) => t.cpuMs > b).length;
    const tbt = r.tasks.reduce((s, t) => s + Math.max(0, 4 * t.cpuMs - 50), 0);
    console.log(`tasks over 12 ms cpu: ${over(12)}, over 50: ${over(50)}; sum of (4 x cpu - 50): ${tbt.toFixed(0)} ms`);
  } finally {
    await browser.close();
    await site.close();
  }
}
