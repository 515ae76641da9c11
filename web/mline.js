// mline in the browser: the line tool's own command code compiled to WebAssembly
// (mline_wasm.mjs and .wasm), driven with the command line's arguments. An inputs object
// becomes the arguments the command line would be given; what the program writes comes
// back as rows, messages and the bytes of its files. Nothing is computed here. The field
// solver runs in a Web Worker (worker.js), so that the page never blocks. web/API.md
// documents every call.
import createMlineModule from './mline_wasm.mjs';

const inNode = typeof window === 'undefined' && typeof process === 'object' &&
    typeof process.versions === 'object' && !!process.versions.node;

// ---- the module and one run of the command line in it

// The module's code compiled once (WebAssembly.Module), for this thread and every worker:
// a worker started again after cancel() instantiates it without fetching or compiling.
let compiled = null;
export function compiledCode() {
  if (!compiled) {
    const url = new URL('./mline_wasm.wasm', import.meta.url);
    compiled = WebAssembly.compileStreaming(fetch(url))
        .catch(() => fetch(url).then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
  }
  return compiled;
}

// Loads the WebAssembly module: from its compiled code (given, or fetched and compiled), in
// node from the file beside this one.
export async function loadModule(code) {
  if (inNode) {
    const fs = await import('node:fs');
    const url = await import('node:url');
    // The module's node loader looks for __dirname, which an ES module has not.
    if (globalThis.__dirname === undefined)
      globalThis.__dirname = url.fileURLToPath(new URL('.', import.meta.url));
    return createMlineModule({
      wasmBinary: fs.readFileSync(new URL('./mline_wasm.wasm', import.meta.url)),
      print: () => {},
      printErr: () => {},
    });
  }
  const wasm = code || await compiledCode();
  return createMlineModule({
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
      return {};
    },
  });
}

const outFolder = '/out';

function readIfThere(M, path) {
  try {
    return M.FS.readFile(path);
  } catch (e) {
    return null;
  }
}

// The command line run once: words are its arguments after "mline", outputs the paths of
// the files it is asked to write. Its status, standard output and error, and those files.
export function runWords(M, words, outputs = []) {
  try {
    M.FS.mkdir(outFolder);
  } catch (e) { /* there already */ }
  for (const name of M.FS.readdir(outFolder))
    if (name !== '.' && name !== '..') M.FS.unlink(`${outFolder}/${name}`);
  const list = new M.Words();
  for (const w of words) list.push_back(String(w));
  let status;
  try {
    status = M.run(list);
  } finally {
    list.delete();
  }
  const files = {};
  for (const path of outputs) {
    const bytes = readIfThere(M, path);
    if (bytes) files[path] = bytes.slice();
  }
  return {
    status,
    stdout: (readIfThere(M, '/run/stdout') || new Uint8Array()).slice(),
    stderr: new TextDecoder().decode(readIfThere(M, '/run/stderr') || new Uint8Array()),
    files,
  };
}

// ---- where a run goes: the main thread's module, or the worker's

let mainModule = null;
let facts = null;

async function mainThreadModule() {
  if (!mainModule) {
    mainModule = loadModule().then((M) => {
      facts = {options: JSON.parse(M.options()), lineTypes: JSON.parse(M.line_types())};
      version = new TextDecoder().decode(runWords(M, ['--version']).stdout).trim();
      return M;
    });
  }
  return mainModule;
}

// A worker and its calls, answered in order. Two of them: the page's own calls ('live'),
// which cancel() ends, and the downloads of file() ('files'), which typing never stops.
class Lane {
  constructor() {
    this.worker = null;
    this.ready = null;
    this.pending = new Map();
    this.nextId = 1;
    this.epoch = 0; // counts stop(): a call begun before the last one is not run
  }

  start() {
    if (inNode || typeof Worker === 'undefined') return null;
    if (this.worker) return this.ready;
    const worker = new Worker(new URL('./worker.js', import.meta.url), {type: 'module'});
    this.worker = worker;
    this.ready = new Promise((resolve, reject) => {
      worker.onmessage = (event) => {
        const m = event.data;
        if (m.ready) return resolve();
        if (m.failed && m.id === 0) return reject(new Error(m.failed));
        const call = this.pending.get(m.id);
        if (!call) return;
        this.pending.delete(m.id);
        if (m.failed) call.reject(new Error(m.failed));
        else call.resolve(m.result);
      };
      worker.onerror = (event) => {
        const error = new Error(`the worker failed: ${event.message || 'no message'}`);
        reject(error);
        this.stop(error);
      };
    });
    compiledCode().then((code) => worker.postMessage({code}),
                        (e) => this.stop(new Error(`the module did not load: ${e}`)));
    return this.ready;
  }

  // ticket: the epoch when the call began (a cancel() since rejects it).
  async run(words, outputs, ticket = this.epoch) {
    const ready = this.start();
    if (!ready) return runWords(await mainThreadModule(), words, outputs);
    await ready;
    if (ticket !== this.epoch) throw cancelled();
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, {resolve, reject});
      this.worker.postMessage({id, words, outputs});
    });
  }

  // Ends the worker: its calls reject with the error; the next call starts a fresh one.
  stop(error) {
    ++this.epoch;
    if (this.worker) this.worker.terminate();
    this.worker = null;
    this.ready = null;
    for (const call of this.pending.values()) call.reject(error);
    this.pending.clear();
  }
}

const lanes = {live: new Lane(), files: new Lane()};

function cancelled() {
  return Object.assign(new Error('cancelled'), {name: 'AbortError'});
}

// Runs the words in a worker where there is one (the field solver's long runs), else on
// this thread. ticket: the lane's epoch when the call began.
function runAway(words, outputs, lane, ticket) {
  return lane.run(words, outputs, ticket);
}

async function runHere(words, outputs) {
  return runWords(await mainThreadModule(), words, outputs);
}

// ---- inputs to words

// A value as the command line reads it: a number in the base unit of its option (a length
// in metres, a frequency in hertz), a string as typed, a list joined by commas.
function valueText(option, value) {
  if (Array.isArray(value)) return value.map((v) => valueText(option, v)).join(',');
  if (typeof value === 'number') {
    const text = String(value);
    if (option && option.kind === 'number' && option.unit_required && value !== 0 &&
        Number.isFinite(value))
      return text + option.unit;
    return text;
  }
  return String(value);
}

// The keys of inputs that a call sets itself.
const ownKeys = new Set(['format', 'output', 'plot', 'picture', 'smith']);

// The command line's arguments for a command and its inputs: each key an option (mask_t or
// mask-t is --mask-t), true a flag, false, null and undefined left out.
export function wordsOf(command, inputs, skip = ownKeys) {
  const words = [command];
  for (const [key, value] of Object.entries(inputs || {})) {
    const name = key.replace(/_/g, '-');
    if (skip.has(name) || value === undefined || value === null || value === false) continue;
    const option = facts && facts.options[name];
    if (value === true && (!option || option.kind === 'flag')) {
      words.push(`--${name}`);
      continue;
    }
    words.push(`--${name}`, valueText(option, value));
  }
  return words;
}

function usesFieldSolver(inputs) {
  const solver = inputs && inputs.solver;
  const list = Array.isArray(solver) ? solver : String(solver || '').split(',');
  return list.some((s) => String(s).trim() === 'field');
}

// ---- results and failures

// The standard error's lines: the warnings' texts, and the other messages.
function messagesOf(stderr) {
  const warnings = [], errors = [];
  for (const line of stderr.split('\n')) {
    if (!line) continue;
    if (line.startsWith('mline: warning: ')) warnings.push(line.slice('mline: warning: '.length));
    else errors.push(line.startsWith('mline: ') ? line.slice('mline: '.length) : line);
  }
  return {warnings, errors};
}

// The Error of a refused or failed run: the command line's message without "mline: ", its
// status, and the input it names first (its option without the dashes).
function failure(run, messages) {
  const message = messages.errors.length ? messages.errors[messages.errors.length - 1]
                                         : `the run ended with status ${run.status}`;
  const error = new Error(message);
  error.status = run.status || 1;
  const named = /--([a-z][a-z0-9-]*)/.exec(message);
  if (named) error.input = named[1];
  error.warnings = messages.warnings;
  return error;
}

function rowsOf(run) {
  const text = new TextDecoder().decode(run.stdout);
  const messages = messagesOf(run.stderr);
  if (run.status !== 0 && !text) throw failure(run, messages);
  const rows = text.split('\n').filter((l) => l).map((l) => JSON.parse(l));
  return {rows, warnings: messages.warnings, status: run.status};
}

async function runRows(command, inputs) {
  const ticket = lanes.live.epoch;
  await mainThreadModule();
  const words = wordsOf(command, inputs).concat(['--format', 'json']);
  const run = usesFieldSolver(inputs) ? await runAway(words, [], lanes.live, ticket)
                                      : await runHere(words, []);
  return rowsOf(run);
}

// ---- the API

export let version = '';

// Resolves when the module is loaded on this thread and in the worker.
export async function ready() {
  await mainThreadModule();
  await lanes.live.start();
}

// Line types and options as the command line has them (after ready()).
export function lineTypes() {
  return facts ? facts.lineTypes : [];
}
export function options() {
  return facts ? facts.options : {};
}

export function analyze(inputs) {
  return runRows('analyze', inputs);
}

export function synthesize(inputs) {
  return runRows('synthesize', inputs);
}

// The ports of a Touchstone text and its data records, read as the file says: "# HZ S RI R
// 50" then per frequency f and the S matrix (a two-port's S11 S21 S12 S22, a four-port's
// rows in order).
function touchstoneRows(text, ports) {
  let unit = 1, referenceOhm = 50, declaredPorts = null;
  const numbers = [];
  const units = {hz: 1, khz: 1e3, mhz: 1e6, ghz: 1e9};
  for (const raw of text.split('\n')) {
    const line = raw.split('!')[0].trim();
    if (!line) continue;
    if (line.startsWith('#')) {
      const words = line.slice(1).toLowerCase().split(/\s+/);
      words.forEach((w, i) => {
        if (w in units) unit = units[w];
        if (w === 'r') referenceOhm = Number(words[i + 1]);
      });
      continue;
    }
    if (line.startsWith('[')) {
      const m = /^\[number of ports\]\s*(\d+)/i.exec(line);
      if (m) declaredPorts = Number(m[1]);
      continue;
    }
    for (const n of line.split(/\s+/)) numbers.push(Number(n));
  }
  const n = declaredPorts || ports;
  const per = 1 + 2 * n * n;
  const rows = [];
  for (let at = 0; at + per <= numbers.length; at += per) {
    const row = {f_hz: numbers[at] * unit};
    for (let k = 0; k < n * n; ++k) {
      // A two-port is written column by column (S11 S21 S12 S22), a larger one by rows.
      const [i, j] = n === 2 ? [k % 2, Math.floor(k / 2)] : [Math.floor(k / n), k % n];
      row[`s${i + 1}${j + 1}_re`] = numbers[at + 1 + 2 * k];
      row[`s${i + 1}${j + 1}_im`] = numbers[at + 2 + 2 * k];
    }
    rows.push(row);
  }
  return {rows, ports: n, reference_ohm: referenceOhm};
}

function isPair(inputs) {
  const name = String((inputs && inputs.line) || 'microstrip').toLowerCase();
  const type = lineTypes().find((t) => t.name === name);
  return !!(type && type.pair);
}

// The S-parameters of the section: its rows (f_hz, sIJ_re, sIJ_im) read from the Touchstone
// data the command line writes in real and imaginary parts.
export async function sparams(inputs) {
  const ticket = lanes.live.epoch;
  await mainThreadModule();
  const words = wordsOf('sparams', inputs, new Set([...ownKeys, 'touchstone']))
      .concat(['--touchstone', 'ri']);
  const run = usesFieldSolver(inputs) ? await runAway(words, [], lanes.live, ticket)
                                      : await runHere(words, []);
  const messages = messagesOf(run.stderr);
  const text = new TextDecoder().decode(run.stdout);
  if (run.status !== 0 && !text) throw failure(run, messages);
  const data = touchstoneRows(text, isPair(inputs) ? 4 : 2);
  return {...data, warnings: messages.warnings, status: run.status};
}

const fileKinds = {
  csv: {option: '--output', extra: ['--format', 'csv'], name: () => 'mline.csv', type: 'text/csv'},
  json: {option: '--output', extra: ['--format', 'json'], name: () => 'mline.json',
         type: 'application/json'},
  touchstone: {option: '--output', extra: [],
               name: (inputs) => (isPair(inputs) ? 'mline.s4p' : 'mline.s2p'),
               type: 'text/plain'},
  plot: {option: '--plot', extra: ['--format', 'csv'], name: () => 'mline-plot.svg',
         type: 'image/svg+xml'},
  smith: {option: '--smith', extra: [], name: () => 'mline-smith.svg', type: 'image/svg+xml'},
  picture: {option: '--picture', extra: ['--format', 'csv'], name: () => 'mline-picture.svg',
            type: 'image/svg+xml'},
};

// A file the command line writes for the command and inputs: {name, type, bytes}, the
// program's bytes exactly. kind: csv, json (analyze, synthesize), touchstone, smith
// (sparams), plot (any), picture (analyze).
export function file(command, inputs, kind) {
  return fileIn(lanes.files, command, inputs, kind);
}

async function fileIn(lane, command, inputs, kind) {
  const ticket = lane.epoch;
  await mainThreadModule();
  const k = fileKinds[kind];
  if (!k) throw Object.assign(new Error(`unknown file kind '${kind}': choose ${Object.keys(fileKinds).join(', ')}`), {status: 2});
  const name = k.name(inputs || {});
  const path = `${outFolder}/${name}`;
  const extra = command === 'sparams' ? [] : k.extra;
  const words = wordsOf(command, inputs).concat(extra, [k.option, path]);
  const away = kind === 'picture' || usesFieldSolver(inputs);
  const run = away ? await runAway(words, [path], lane, ticket) : await runHere(words, [path]);
  const bytes = run.files[path];
  if (!bytes) throw failure(run, messagesOf(run.stderr));
  return {name, type: k.type, bytes, status: run.status, warnings: messagesOf(run.stderr).warnings};
}

// The SVG of the first point's cross-section with its field, as analyze --picture draws it
// (with the field solver, whatever solver the inputs name).
export async function picture(inputs) {
  const f = await fileIn(lanes.live, 'analyze', {...inputs, solver: 'field'}, 'picture');
  return new TextDecoder().decode(f.bytes);
}

// The SVG of the sweep's plot, as --plot draws it (analyze unless another command is named).
export async function plot(inputs, command = 'analyze') {
  const f = await fileIn(lanes.live, command, inputs, 'plot');
  return new TextDecoder().decode(f.bytes);
}

// Ends every run of the page's worker at once: those calls (analyze, synthesize, sparams,
// picture and plot with the field solver) reject with an Error named AbortError, and the
// next call starts a fresh worker. Downloads (file) run in a worker of their own and go on.
export function cancel() {
  lanes.live.stop(cancelled());
}

// The command line itself: its status, standard output (bytes) and error (text) for the
// words after "mline", on this thread.
export async function run(words) {
  return runHere(words, []);
}

if (typeof window !== 'undefined') {
  window.mline = {
    ready, analyze, synthesize, sparams, file, picture, plot, cancel, run, lineTypes, options,
    get version() { return version; },
  };
}
