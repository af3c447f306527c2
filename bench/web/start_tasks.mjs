// The page's start as the browser's main thread ran it: every task from the
// page's load to two seconds after the title's first frame, unthrottled, with
// its span and its thread CPU time, and the page's marks between them.
//   node bench/web/start_tasks.mjs [SITE_DIR] [MIN_MS]   (with ZORBO_CHROMIUM, as measure.sh sets it)
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../../web/serve.mjs';
import { SITE, launchBrowser, pageUrl, startTasks } from '../../web/tests/support.mjs';

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const dir = path.resolve(process.argv[2] || SITE);
  const min = Number(process.argv[3] || 5);
  const site = await startServer(dir, { port: 0 });
  const browser = await launchBrowser();
  try {
    const load = os.loadavg().map((x) => x.toFixed(1)).join(' ');
    const r = await startTasks(browser, pageUrl(site.url, ['--lang', 'English']), { settleMs: 2000 });
    console.log(`start tasks of ${dir} (load average ${load}); first draw call at ${r.firstDraw.toFixed(0)} ms`);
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
