// The web benchmark's page: the module's load and first closed-form result after the page's
// start, then the runs of each case, on the page's own thread (the worker adds a message
// each way, nothing to the solve). The results are shown and left in
// window.benchResult for bench/web/run-bench.
import * as mline from '../mline.js';
import {cases} from './cases.js';

const runs = Number(new URLSearchParams(location.search).get('runs') || 5);

// The first run (the engine's code not yet optimised by the browser: it compiles a quick
// version first and the hot functions' optimised one while it runs), then the median of
// `runs` more after a second of warming up.
async function timed(words) {
  const t = performance.now();
  await mline.run(words);
  const first_ms = performance.now() - t;
  for (const start = performance.now(); performance.now() - start < 1000;) await mline.run(words);
  const ms = [];
  let status = 0;
  for (let i = 0; i < runs; ++i) {
    const t0 = performance.now();
    const r = await mline.run(words);
    ms.push(performance.now() - t0);
    status = r.status;
  }
  ms.sort((a, b) => a - b);
  return {first_ms, median_ms: ms[Math.floor(ms.length / 2)], min_ms: ms[0], runs, status};
}

async function main() {
  await mline.ready();
  const ready_ms = performance.now();
  await mline.analyze({line: 'microstrip', er: 4.4, h: '1.6mm', w: '3mm', t: '35um', f: '1GHz'});
  const first_result_ms = performance.now();
  const result = {ready_ms, first_result_ms, version: mline.version, cases: {}};
  for (const [name, words] of Object.entries(cases)) result.cases[name] = await timed(words);
  document.getElementById('out').textContent = JSON.stringify(result, null, 2);
  window.benchResult = result;
}

main().catch((e) => {
  document.getElementById('out').textContent = `failed: ${e.message}`;
  window.benchResult = {failed: String(e.message || e)};
});
