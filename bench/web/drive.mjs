// Drives the web benchmark: the site's bench/index.html in Debian's headless Chromium (the
// page tests' harness: python3 -m http.server, playwright-core, a fresh profile), the same
// cases natively in-process (web_native_runs) on one thread and on the default threads, and
// the .wasm's size raw and gzipped. Prints a table, and the numbers as JSON on the last line.
// Run by bench/web/run-bench from the folder where the page tests' packages are installed.
import {execFileSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {gzipSync} from 'node:zlib';
import {startServer, openBrowser} from './harness.mjs';
import {cases} from './cases.js';

const site = process.env.MLINE_WEB_DIR;
const nativeRuns = process.env.MLINE_NATIVE_RUNS;
const runs = Number(process.env.MLINE_BENCH_RUNS || 7);

const server = await startServer(site);
const browser = await openBrowser(server.origin);
let web;
try {
  await browser.page.goto(`${server.origin}/bench/index.html?runs=${runs}`);
  await browser.page.waitForFunction(() => window.benchResult, null, {timeout: 300000});
  web = await browser.page.evaluate(() => window.benchResult);
} finally {
  await browser.close();
  await server.close();
}
if (web.failed) throw new Error(`the benchmark page failed: ${web.failed}`);

function native(words, threads) {
  const extra = threads ? ['--threads', String(threads)] : [];
  return JSON.parse(execFileSync(nativeRuns, [String(runs), ...words, ...extra], {encoding: 'utf8'}));
}

const wasm = readFileSync(join(site, 'mline_wasm.wasm'));
const result = {
  version: web.version,
  ready_ms: web.ready_ms,
  first_result_ms: web.first_result_ms,
  wasm_bytes: wasm.length,
  wasm_gzip_bytes: gzipSync(wasm, {level: 9}).length,
  cases: {},
};
for (const [name, words] of Object.entries(cases)) {
  const one = native(words, 1), all = native(words, 0);
  result.cases[name] = {
    web_first_ms: web.cases[name].first_ms, web_ms: web.cases[name].median_ms,
    native_one_thread_ms: one.median_ms,
    native_default_threads_ms: all.median_ms,
    ratio_one_thread: web.cases[name].median_ms / one.median_ms,
    ratio_default_threads: web.cases[name].median_ms / all.median_ms,
  };
}
const f = (x) => x.toFixed(1).padStart(8);
console.log(`module loaded ${result.ready_ms.toFixed(0)} ms after the page's start, first result ${result.first_result_ms.toFixed(0)} ms`);
console.log(`mline_wasm.wasm ${result.wasm_bytes} bytes, ${result.wasm_gzip_bytes} gzipped`);
console.log(`ms, median of ${runs} runs (the browser's after a second of warming up; its first run apart)`);
console.log('case           browser  (first)  native 1 thread  native default  ratio to 1 / default');
for (const [name, c] of Object.entries(result.cases))
  console.log(`${name.padEnd(13)}${f(c.web_ms)} ${f(c.web_first_ms)}  ${f(c.native_one_thread_ms)}         ${f(c.native_default_threads_ms)}        ${c.ratio_one_thread.toFixed(2)} / ${c.ratio_default_threads.toFixed(2)}`);
console.log(JSON.stringify(result));
