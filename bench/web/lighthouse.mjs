// Lighthouse 11 (mobile defaults: a slowed CPU and a slow link, both
// simulated) against the served page, several runs and their median: one
// run swings by a tenth on a loaded machine.
//   bench/web/measure.sh --lighthouse [RUNS] [WEB_BUILD]   (node bench/web/lighthouse.mjs SITE_DIR RUNS)
// needs ZORBO_LIGHTHOUSE (its cli/index.js) and ZORBO_CHROMIUM.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

// Its own Chromium, on the software GPU like the tests' (more of the tests'
// flags make its navigation fail).
const FLAGS = '--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader';

// Not spawnSync: the page's server may run in this process.
function run(cmd, args, env) {
  return new Promise((resolve) => {
    const child = spawn(cmd, args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (d) => { stderr += d; });
    child.on('close', (status) => resolve({ status, stderr }));
    child.on('error', (e) => resolve({ status: -1, stderr: String(e) }));
  });
}

async function once(url) {
  const bin = process.env.ZORBO_LIGHTHOUSE;
  if (!bin) return { error: 'no lighthouse (ZORBO_LIGHTHOUSE)' };
  const out = path.join(os.tmpdir(), `zorbo-lighthouse-${process.pid}.json`);
  const r = await run(process.execPath, [bin, url, '--quiet', '--output=json', `--output-path=${out}`,
    '--only-categories=performance,pwa', `--chrome-flags=${FLAGS}`],
  { ...process.env, CHROME_PATH: process.env.ZORBO_CHROMIUM });
  if (r.status !== 0 || !fs.existsSync(out)) {
    return { error: (r.stderr || '').split('\n').filter((l) => !/^\s+at /.test(l)).slice(-3).join(' ') };
  }
  const report = JSON.parse(fs.readFileSync(out, 'utf8'));
  fs.rmSync(out, { force: true });
  const audit = (id) => report.audits[id] || {};
  const ms = (id) => Math.round(audit(id).numericValue);
  const lcpItem = ((audit('largest-contentful-paint-element').details || {}).items || [])[0];
  const lcpNode = lcpItem && (lcpItem.node || (lcpItem.items && lcpItem.items[0] && lcpItem.items[0].node));
  // Each long task's simulated ms, with the file it is put down to (the
  // page's own, the game's, or none that Lighthouse could tell).
  const longTasks = ((audit('long-tasks').details || {}).items || []).map((t) => {
    const file = String(t.url || '').split('?')[0].split('/').pop() || 'index.html';
    return Math.round(t.duration) + ':' + file;
  });
  return {
    performance: report.categories.performance.score,
    pwa: report.categories.pwa ? report.categories.pwa.score : null,
    installable: audit('installable-manifest').score,
    maskableIcon: audit('maskable-icon').score,
    fcpMs: ms('first-contentful-paint'),
    lcpMs: ms('largest-contentful-paint'),
    tbtMs: ms('total-blocking-time'),
    siMs: ms('speed-index'),
    lcpElement: lcpNode ? lcpNode.snippet : null,
    longTasks,
  };
}

const median = (xs) => {
  const s = xs.filter((x) => typeof x === 'number').sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : null;
};

// The median of each figure over `runs` runs (the lower middle one for an
// even count), and the runs themselves.
export async function lighthouse(url, runs = 3) {
  const all = [];
  for (let i = 0; i < runs; ++i) all.push(await once(url));
  const good = all.filter((r) => !r.error);
  if (!good.length) return { error: all[0].error, runs: all };
  const out = { runs: all, load: os.loadavg().map((x) => x.toFixed(1)).join(' ') };
  for (const k of ['performance', 'pwa', 'installable', 'maskableIcon', 'fcpMs', 'lcpMs', 'tbtMs', 'siMs']) {
    out[k] = median(good.map((r) => r[k]));
  }
  out.lcpElement = good[0].lcpElement;
  return out;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const { startServer } = await import('../../web/serve.mjs');
  const { SITE } = await import('../../web/tests/support.mjs');
  const dir = path.resolve(process.argv[2] || SITE);
  const runs = Number(process.argv[3] || 5);
  const site = await startServer(dir, { port: 0 });
  try {
    console.log(`lighthouse: ${runs} runs against ${dir}, load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
    const r = await lighthouse(site.url, runs);
    for (const x of r.runs) {
      console.log(x.error ? `  error: ${x.error}` : `  performance ${x.performance}  FCP ${x.fcpMs}  LCP ${x.lcpMs}  ` +
        `TBT ${x.tbtMs}  SI ${x.siMs} ms  PWA ${x.pwa}  long tasks ${x.longTasks.join(' ')}  LCP element ${x.lcpElement}`);
    }
    if (!r.error) {
      console.log(`median: performance ${r.performance}  FCP ${r.fcpMs}  LCP ${r.lcpMs}  TBT ${r.tbtMs}  SI ${r.siMs} ms  ` +
        `PWA ${r.pwa} (installable ${r.installable}, maskable icon ${r.maskableIcon}); load average after ${r.load}`);
    }
  } finally {
    await site.close();
  }
}
