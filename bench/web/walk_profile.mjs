// The early-tap walk of a phone's first visit (Fast 3G, CPU slowed four
// times, 390x844 at scale 3), the sites taking turns in one run: after the
// title's first frame, the longest gap between animation frames and every gap
// over 100 ms (ms after the title's first frame), and the main thread's
// longest tasks (span and thread CPU time).
// With ZORBO_WALK_PROFILE=1 the browser's CPU profiler runs too (it slows the
// page: its figures are not the plain ones), and for each of the longest
// tasks the functions that took most of it are printed (a build linked with
// --profiling-funcs names the game's own).
// Usage: node bench/web/walk_profile.mjs SITE_DIR [SITE_DIR...] with measure.sh's
// environment (source scripts/web-browser-env.sh); ZORBO_WALK_RUNS rounds (3).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startServer } from '../../web/serve.mjs';
import { launchBrowser, firstVisitWalk, PHONES, phoneContext } from '../../web/tests/support.mjs';

const rounds = Number(process.env.ZORBO_WALK_RUNS || 3);
const profile = process.env.ZORBO_WALK_PROFILE === '1';
const tasksShown = Number(process.env.ZORBO_WALK_TASKS || 4);
const load = () => os.loadavg().map((x) => x.toFixed(1)).join(' ');

// A C++ name without its template arguments and parameters.
function shortName(name) {
  let out = '', depth = 0;
  for (const c of name) {
    if (c === '<') ++depth;
    else if (c === '>') depth = Math.max(0, depth - 1);
    else if (c === '(' && depth === 0 && out && !/operator$/.test(out)) break;
    else if (depth === 0) out += c;
  }
  return out.replace(/^std::__2::__function::__func/, 'std::function') || name;
}

// The main thread's tasks after the title's first frame, longest first, each
// with the functions its CPU samples fell in (inclusive, the top ones).
function tasksOf(events, clockMs, gap) {
  const main = new Set(events.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain')
    .map((e) => `${e.pid}:${e.tid}`));
  const onMain = (e) => main.has(`${e.pid}:${e.tid}`);
  const clock = events.find((e) => e.name === 'zorbo: clock' && onMain(e));
  const from = clock ? clock.ts - clockMs * 1000 : 0;
  const tasks = events.filter((e) => e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask' && onMain(e) &&
    e.ts >= from).map((e) => ({ ts: e.ts, ms: e.dur / 1000, cpuMs: (e.tdur || 0) / 1000 }))
    .sort((a, b) => b.ms - a.ms);
  // The CPU profiler's samples of the main thread: node trees and time
  // deltas, in chunks of the profile begun on it (on the trace's clock).
  const nodes = new Map(), samples = [];
  const prof = events.find((e) => e.name === 'Profile' && onMain(e));
  let t = prof ? prof.args.data.startTime : 0;
  for (const e of events) {
    if (!prof || e.name !== 'ProfileChunk' || e.id !== prof.id || e.pid !== prof.pid) continue;
    const cpu = e.args.data.cpuProfile || {};
    for (const n of cpu.nodes || []) nodes.set(n.id, n);
    const deltas = e.args.data.timeDeltas || [];
    (cpu.samples || []).forEach((id, i) => {
      t += deltas[i] || 0;
      samples.push({ id, ts: t });
    });
  }
  // The longest gap as a task of its own: what the main thread ran in it,
  // and the longest tasks of the other threads (the GPU's among them).
  const gapTask = gap ? { ts: from + gap.at * 1000, ms: gap.ms, cpuMs: 0, gap: true } : null;
  if (gapTask) {
    const inGap = (e) => e.ts + (e.dur || 0) >= gapTask.ts && e.ts <= gapTask.ts + gap.ms * 1000;
    const threads = new Map(events.filter((e) => e.ph === 'M' && e.name === 'thread_name')
      .map((e) => [`${e.pid}:${e.tid}`, e.args.name]));
    gapTask.inside = events.filter((e) => e.ph === 'X' && e.name === 'ThreadControllerImpl::RunTask' && inGap(e) &&
      e.dur >= 4000).map((e) => `${threads.get(`${e.pid}:${e.tid}`) || e.tid} ${Math.round((e.ts - gapTask.ts) / 1000)}+` +
      `${Math.round(e.dur / 1000)} (cpu ${Math.round((e.tdur || 0) / 1000)})`);
  }
  for (const task of [...tasks.slice(0, tasksShown), ...(gapTask ? [gapTask] : [])]) {
    const counts = new Map();
    let n = 0;
    for (const s of samples) {
      if (s.ts < task.ts || s.ts > task.ts + task.ms * 1000) continue;
      ++n;
      const seen = new Set();
      for (let id = s.id; id !== undefined && nodes.has(id); id = nodes.get(id).parent) {
        const f = nodes.get(id).callFrame;
        const name = shortName(f.functionName || '(anonymous)');
        if (seen.has(name)) continue;
        seen.add(name);
        counts.set(name, (counts.get(name) || 0) + 1);
      }
    }
    task.at = Math.round((task.ts - from) / 1000);
    task.samples = n;
    task.top = [...counts.entries()].filter(([name]) => !/^\((root|program|idle)\)$/.test(name))
      .sort((a, b) => b[1] - a[1]).slice(0, 25)
      .map(([name, c]) => `${name} ${Math.round((100 * c) / Math.max(n, 1))}%`);
  }
  return { tasks, gapTask };
}

async function walk(browser, url) {
  const context = await browser.newContext(phoneContext(PHONES[0]));
  const categories = ['toplevel', 'blink.user_timing'];
  if (profile) categories.push('disabled-by-default-v8.cpu_profiler');
  const before = load();
  try {
    const w = await firstVisitWalk(context, url, { taskTimes: true, categories });
    const longest = w.gapsOver100Ms.reduce((a, g) => (!a || g.ms > a.ms ? g : a), null);
    if (process.env.ZORBO_WALK_DUMP) fs.writeFileSync(process.env.ZORBO_WALK_DUMP, JSON.stringify(w.events));
    const { tasks, gapTask } = tasksOf(w.events, w.clockMs, longest);
    return { load: `${before} / ${load()}`, longestGap: Math.round(w.longestGapMs),
      gaps: w.gapsOver100Ms.map((g) => `${Math.round(g.ms)}@${Math.round(g.at)}`),
      tasks: tasks.slice(0, 6).map((t) => `${Math.round(t.ms)} (cpu ${Math.round(t.cpuMs)})`),
      profiled: profile ? tasks.slice(0, tasksShown) : [], gapTask };
  } finally {
    await context.close();
  }
}

const dirs = process.argv.slice(2);
if (!dirs.length) {
  console.error('usage: node bench/web/walk_profile.mjs SITE_DIR [SITE_DIR...]');
  process.exit(2);
}
const browser = await launchBrowser();
const sites = [];
try {
  for (const d of dirs) sites.push({ dir: path.resolve(d), server: await startServer(path.resolve(d), { port: 0 }), runs: [] });
  for (let i = 0; i < rounds; ++i) {
    for (const s of sites) {
      const r = await walk(browser, s.server.url);
      s.runs.push(r);
      console.log(`${path.basename(path.dirname(s.dir))}/${path.basename(s.dir)} round ${i + 1}: load ${r.load}; ` +
        `longest gap ${r.longestGap} ms; gaps over 100 ms (ms@ms after the title) ${r.gaps.join(' ') || '-'}; ` +
        `longest tasks ${r.tasks.join(', ')}`);
      if (r.gapTask) {
        console.log(`  in the longest gap (${Math.round(r.gapTask.ms)} ms): ${r.gapTask.inside.join(', ')}`);
        if (profile) console.log(`  its samples (${r.gapTask.samples}): ${r.gapTask.top.join(', ')}`);
      }
      for (const t of r.profiled)
        console.log(`  task ${Math.round(t.ms)} ms at ${t.at} ms (${t.samples} samples): ${t.top.join(', ')}`);
    }
  }
} finally {
  for (const s of sites) await s.server.close();
  await browser.close();
}
console.log('| site | longest gap after the title\'s first frame, each round | longest task span (CPU), each round |');
console.log('|---|---|---|');
for (const s of sites)
  console.log(`| ${path.basename(path.dirname(s.dir))}/${path.basename(s.dir)} | ${s.runs.map((r) => r.longestGap).join(', ')} ms | ` +
    `${s.runs.map((r) => r.tasks[0]).join(', ')} |`);
