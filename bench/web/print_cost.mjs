// What a line the game prints costs the page's thread: trace-sized lines
// written to /dev/stdout and /dev/stderr through the runtime's file system,
// as the game's log, --trace /dev/stdout and --record /dev/stderr write
// them, at CPU 4x on the tall phone. Sites are measured taking turns in one run.
// Usage (after source scripts/web-browser-env.sh):
//   node bench/web/print_cost.mjs SITE [SITE...] [--rounds N]
import { startServer } from '../../web/serve.mjs';
import { launchBrowser, openPage, PHONES, phoneContext } from '../../web/tests/support.mjs';

const args = process.argv.slice(2);
const at = args.indexOf('--rounds');
const rounds = at >= 0 ? Number(args.splice(at, 2)[1]) : 3;
const sites = args;
if (!sites.length) throw new Error('usage: print_cost.mjs SITE [SITE...] [--rounds N]');
const LINES = 200;

const browser = await launchBrowser();
const servers = await Promise.all(sites.map((s) => startServer(s, { port: 0 })));
const results = sites.map(() => []);
for (let r = 0; r < rounds; ++r) {
  for (let i = 0; i < sites.length; ++i) {
    const { context, page } = await openPage(browser, phoneContext(PHONES[0]));
    await page.goto(servers[i].url + '?arg=--lang&arg=English');
    await page.waitForFunction(() => window.Module && Module.started, null, { timeout: 300000 });
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    const ms = await page.evaluate((n) => {
      const line = new TextEncoder().encode('{"f":1234,"s":1234,"t":20.5666667,"ev":"text","node":"GoldText",' +
        '"value":"12345","note":"a line about as long as the trace\'s"}\n');
      const out = FS.open('/dev/stdout', 'w'), err = FS.open('/dev/stderr', 'w');
      const t0 = performance.now();
      for (let k = 0; k < n; ++k) FS.write(k % 2 ? err : out, line, 0, line.length);
      const t = performance.now() - t0;
      FS.close(out);
      FS.close(err);
      return t;
    }, LINES);
    results[i].push(ms / LINES);
    await context.close();
  }
}
for (let i = 0; i < sites.length; ++i)
  console.log(`${sites[i]}: ms a line at CPU 4x, ${LINES} lines a round: ${results[i].map((v) => v.toFixed(3)).join(', ')}`);
for (const s of servers) await s.close();
await browser.close();
