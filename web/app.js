// The page: the form made from the table of inputs, the state kept in the link, and the
// results as you type: the closed forms at once, the field solver in the module's worker
// (never on this thread), the cross-section with its field, the sweep's plot and the
// downloads, every one of them the engine's own bytes through ./mline.js.
import * as mline from './mline.js';
import { fields, settings, applies, isPair, solvableFor, solvedNames, pairTargets, targetOf,
  offersTargets, setLineTypes } from './fields.js';
import { lengthChoices } from './units.js';
import { renderMain, renderAll, renderSummary } from './results.js';

const $ = (sel) => document.querySelector(sel);
const form = $('#inputs');
const byName = Object.fromEntries(fields.map((f) => [f.name, f]));

// ---- the form --------------------------------------------------------------------------

function fieldControl(f) {
  const wrap = document.createElement('div');
  wrap.className = 'field';
  wrap.dataset.field = f.name;
  const label = document.createElement('label');
  label.htmlFor = `in-${f.name}`;
  label.textContent = f.label;
  let control;
  if (f.kind === 'word') {
    control = document.createElement('select');
    for (const [value, text] of f.choices ?? []) control.append(new Option(text, value));
  } else {
    control = document.createElement('input');
    control.type = 'text';
    control.autocomplete = 'off';
    control.spellcheck = false;
    if (f.kind === 'number') control.inputMode = 'decimal';
    if (f.hint) control.placeholder = f.hint;
  }
  control.id = `in-${f.name}`;
  control.name = f.name;
  const described = [];
  if (f.help) {
    const help = document.createElement('p');
    help.className = 'help';
    help.id = `help-${f.name}`;
    help.textContent = f.help;
    described.push(help.id);
    wrap.append(label, control, help);
  } else {
    wrap.append(label, control);
  }
  const error = document.createElement('p');
  error.className = 'field-error';
  error.id = `err-${f.name}`;
  error.hidden = true;
  described.push(error.id);
  control.setAttribute('aria-describedby', described.join(' '));
  wrap.append(error);
  return wrap;
}

function buildForm(lineTypes, substrates) {
  for (const f of fields) {
    const group = form.querySelector(`fieldset[data-group="${f.group}"]`);
    group.append(fieldControl(f));
  }
  const line = $('#in-line');
  for (const t of lineTypes) line.append(new Option(`${t.name}: ${t.title}`, t.name));
  const substrate = $('#in-substrate');
  for (const s of substrates)
    substrate.append(new Option(s.description ? `${s.name}: ${s.description}` : s.name, s.name));
  $('#in-target').append(...pairTargets.map(([value, text]) => new Option(text, value)));
  const units = $('#in-units');
  for (const u of lengthChoices) units.append(new Option(u === 'um' ? 'µm' : u, u));
  // The solver select sits under the mode radios.
  const modes = form.querySelector('.mode');
  modes.after(form.querySelector('[data-field="solver"]'));
  modes.before(form.querySelector('[data-field="line"]'));
  const synthesis = form.querySelector('fieldset[data-group="synthesis"]');
  for (const el of synthesis.querySelectorAll('[data-field]')) synthesis.append(el);
}

function getValue(name) {
  if (name === 'mode') return form.querySelector('input[name="mode"]:checked')?.value ?? 'analyze';
  const c = document.getElementById(`in-${name}`);
  return c ? c.value.trim() : '';
}

function setValue(name, value) {
  if (name === 'mode') {
    for (const r of form.querySelectorAll('input[name="mode"]')) r.checked = r.value === value;
    return;
  }
  const c = document.getElementById(`in-${name}`);
  if (!c) return;
  if (c.tagName === 'SELECT' && ![...c.options].some((o) => o.value === value)) return;
  c.value = value;
}

function readState() {
  const state = {};
  for (const f of fields) state[f.name] = getValue(f.name);
  for (const s of settings) state[s.name] = getValue(s.name);
  if (!solvableFor(state.line).includes(state.solve)) state.solve = 'w';
  return state;
}

// Shows the fields the state asks for; a substrate preset stands for εr and tan δ.
function updateVisibility(state) {
  for (const f of fields) {
    const wrap = form.querySelector(`[data-field="${f.name}"]`);
    wrap.hidden = !applies(f, state) || solvedNames(state).includes(f.name);
    if (f.preset) document.getElementById(`in-${f.name}`).disabled = state.substrate !== '';
  }
  form.querySelector('fieldset[data-group="synthesis"]').hidden = state.mode !== 'synthesize';
  form.querySelector('fieldset[data-group="field"]').hidden = state.solver !== 'field';
  const solve = $('#in-solve');
  const names = solvableFor(state.line);
  if ([...solve.options].map((o) => o.value).join() !== names.join()) {
    solve.replaceChildren(...names.map((n) => new Option(byName[n].label, n)));
  }
  solve.value = state.solve;
  const target = targetOf(state);
  $('#in-target').closest('.field').hidden = !offersTargets(state.line);
  solve.closest('.field').hidden = target === 'modes' || target === 'coupling';
}

// ---- the link --------------------------------------------------------------------------

// Every value that differs from its default is in the query; the rest take their defaults.
function queryOf(state) {
  const q = new URLSearchParams();
  for (const f of [...fields, ...settings])
    if (state[f.name] !== f.value) q.set(f.name, state[f.name]);
  const text = q.toString();
  return text ? `?${text}` : '';
}

function restore(query) {
  const q = new URLSearchParams(query);
  for (const f of [...fields, ...settings]) setValue(f.name, q.has(f.name) ? q.get(f.name) : f.value);
}

// ---- the calls ---------------------------------------------------------------------------

// The CLI's inputs of the state for a solver: every field it takes, as typed.
function inputsOf(state, solver, { solved } = {}) {
  const inputs = {};
  if (solved) {
    // The analysis of a synthesis' answer: its solved dimensions in metres.
    for (const name of solvedNames(state))
      if (solved[`${name}_m`] !== undefined) inputs[name] = `${solved[`${name}_m`]}m`;
    state = { ...state, mode: 'analyze' };
  }
  for (const f of fields) {
    if (f.name === 'solver' || !applies(f, { ...state, solver })) continue;
    if (solved && f.commands) continue; // the analysis of an answer takes no target
    if (f.preset && state.substrate !== '') continue;
    if (solvedNames(state).includes(f.name) || f.name in inputs) continue;
    if (state[f.name] !== '') inputs[f.name] = state[f.name];
  }
  inputs.solver = solver;
  return inputs;
}

function sweepInputs(state, solver, solved) {
  const base = state.mode === 'synthesize' ? inputsOf(state, solver, { solved })
    : inputsOf(state, solver);
  const pair = isPair(state.line);
  const y = {
    impedance: pair ? 'z_even_ohm,z_odd_ohm' : 'z0_ohm',
    eeff: pair ? 'eeff_even,eeff_odd' : 'eeff',
    loss: pair ? 'loss_even_db_per_m,loss_odd_db_per_m' : 'loss_db_per_m',
    'impedance-loss': pair ? 'z_diff_ohm,loss_odd_db_per_m' : 'z0_ohm,loss_db_per_m',
  }[state.y] ?? 'z0_ohm';
  return { ...base, f: `${state.from}:${state.to}:${state.points}`, y };
}

let generation = 0; // the newest state's number: an older answer is dropped
const results = { closed: null, field: null };

function clearErrors() {
  for (const e of document.querySelectorAll('.field-error')) { e.hidden = true; e.textContent = ''; }
  for (const c of form.querySelectorAll('[aria-invalid]')) c.removeAttribute('aria-invalid');
  for (const c of document.querySelectorAll('#sweep [aria-invalid]')) c.removeAttribute('aria-invalid');
  $('#form-error').hidden = true;
}

// A refused input: its message beside its field, or above the results.
function showError(error, where = '#form-error') {
  const text = (error.message ?? String(error)).replace(/^mline: /, '');
  const name = error.input?.replaceAll('_', '-');
  const box = name ? document.getElementById(`err-${name}`) : null;
  const input = name ? document.getElementById(`in-${name}`) : null;
  if (box && input && !input.closest('[hidden]')) {
    box.textContent = text;
    box.hidden = false;
    input.setAttribute('aria-invalid', 'true');
  } else {
    const general = $(where);
    general.textContent = text;
    general.hidden = false;
  }
}

function showWarnings(list) {
  const ul = $('#warnings');
  ul.replaceChildren(...[...new Set(list)].map((w) => {
    const li = document.createElement('li');
    li.textContent = w;
    return li;
  }));
}

let warningsBySolver = {};

function render(state) {
  const rows = { closed: results.closed };
  if (state.solver === 'field') rows.field = results.field;
  renderMain($('#result-table'), rows, state);
  renderAll($('#all-table'), rows);
  renderSummary($('#summary'), rows, state);
  showWarnings(Object.values(warningsBySolver).flat());
}

function setState(section, key, value) {
  section.dataset[key] = value;
}

async function runSolver(state, solver, mine) {
  const command = state.mode;
  const call = command === 'synthesize' ? mline.synthesize : mline.analyze;
  const r = await call(inputsOf(state, solver));
  if (mine !== generation) return null;
  results[solver] = r.rows[0] ?? null;
  warningsBySolver[solver] = r.warnings ?? [];
  return r;
}

async function update() {
  const state = readState();
  const mine = ++generation;
  const query = queryOf(state);
  if (query !== location.search) history.replaceState(null, '', `${location.pathname}${query}`);
  updateVisibility(state);
  clearErrors();
  const section = $('#results');
  section.dataset.query = query;
  setState(section, 'closed', 'pending');
  setState(section, 'field', state.solver === 'field' ? 'pending' : 'idle');
  results.field = null;
  warningsBySolver = {};
  // A field solve of an older state is of no use: its worker is stopped.
  if (fieldRunning) mline.cancel?.();
  try {
    await runSolver(state, 'closed', mine);
  } catch (e) {
    if (mine !== generation) return;
    results.closed = null;
    setState(section, 'closed', 'error');
    if (state.solver === 'field' && e.status === 1) {
      // The closed forms cannot hold this line (an offset pair, say): the field solver may.
      showError({ message: `closed forms: ${e.message}` });
    } else {
      $('#result-table').replaceChildren();
      $('#all-table').replaceChildren();
      $('#summary').textContent = '';
      showError(e);
      setState(section, 'field', 'idle');
      $('#picture-svg').replaceChildren();
      $('#plot-svg').replaceChildren();
      setState($('#picture'), 'state', 'idle');
      setState($('#sweep'), 'state', 'idle');
      return;
    }
  }
  if (mine !== generation) return;
  render(state);
  if (results.closed) setState(section, 'closed', 'done');
  if (state.solver !== 'field') {
    // The cross-section is still the field solver's picture, drawn in its worker.
    await Promise.all([updateSweep(state, mine), updatePicture(state, mine)]);
    return;
  }
  // A synthesis' sweep is of the field solver's answer, so it waits for it.
  const field = updateField(state, mine);
  if (state.mode === 'synthesize') await field.then(() => updateSweep(state, mine));
  else await Promise.all([field, updateSweep(state, mine)]);
}

let fieldRunning = 0; // field-solver calls in the worker

async function inWorker(call) {
  ++fieldRunning;
  try {
    return await call();
  } finally {
    --fieldRunning;
  }
}

async function updateField(state, mine) {
  const section = $('#results');
  render(state);
  try {
    await inWorker(() => runSolver(state, 'field', mine));
  } catch (e) {
    if (mine !== generation) return;
    results.field = { error: (e.message ?? String(e)).replace(/^mline: /, '') };
    render(state);
    showError(e);
    setState(section, 'field', 'error');
    setState($('#picture'), 'state', 'idle');
    return;
  }
  if (mine !== generation) return;
  render(state);
  setState(section, 'field', 'done');
  await updatePicture(state, mine);
}

// The inputs of the picture: the line the chosen solver computed (a synthesis' answer), drawn
// by the field solver; null while a synthesis has no answer.
function pictureInputs(state) {
  const solver = state.solver === 'field' ? 'field' : 'closed';
  if (state.mode !== 'synthesize') return { ...inputsOf(state, solver), solver: 'field' };
  const solved = results[solver];
  if (!solved || solved.error) return null;
  return { ...inputsOf(state, solver, { solved }), solver: 'field' };
}

async function updatePicture(state, mine) {
  const section = $('#picture');
  $('#picture-error').hidden = true;
  const inputs = pictureInputs(state);
  if (!inputs) {
    $('#picture-svg').replaceChildren();
    setState(section, 'state', 'idle');
    return;
  }
  setState(section, 'state', 'pending');
  try {
    const svg = await inWorker(() => mline.picture(inputs));
    if (mine !== generation) return;
    $('#picture-svg').innerHTML = svg;
    setState(section, 'state', 'done');
  } catch (e) {
    if (mine !== generation) return;
    $('#picture-svg').replaceChildren();
    showError(e, '#picture-error');
    setState(section, 'state', 'error');
  }
}

async function updateSweep(state, mine) {
  const section = $('#sweep');
  setState(section, 'state', 'pending');
  $('#sweep-error').hidden = true;
  const solved = state.solver === 'field' ? results.field : results.closed;
  if (state.mode === 'synthesize' && !solved) {
    setState(section, 'state', 'idle');
    return;
  }
  try {
    const inputs = sweepInputs(state, state.solver, solved);
    const svg = state.solver === 'field' ? await inWorker(() => mline.plot(inputs))
      : await mline.plot(inputs);
    if (mine !== generation) return;
    $('#plot-svg').innerHTML = svg;
    setState(section, 'state', 'done');
  } catch (e) {
    if (mine !== generation) return;
    $('#plot-svg').replaceChildren();
    const sweepField = { f: 'from' }[e.input];
    if (sweepField) showError({ message: e.message, input: 'from' }, '#sweep-error');
    else showError(e, '#sweep-error');
    setState(section, 'state', 'error');
  }
  $('#touchstone-note').hidden = state.len !== '';
  section.querySelector('[data-download="touchstone"]').disabled = state.len === '';
}

// ---- downloads ---------------------------------------------------------------------------

function downloadRequest(kind, state) {
  const solved = state.solver === 'field' ? results.field : results.closed;
  const sweep = () => sweepInputs(state, state.solver, solved);
  switch (kind) {
    case 'point-csv': return ['analyze-or-synthesize', inputsOf(state, state.solver), 'csv'];
    case 'point-json': return ['analyze-or-synthesize', inputsOf(state, state.solver), 'json'];
    case 'sweep-csv': return ['analyze', withoutY(sweep()), 'csv'];
    case 'sweep-json': return ['analyze', withoutY(sweep()), 'json'];
    case 'touchstone': return ['sparams', withoutY(sweep()), 'touchstone'];
    case 'plot': return ['analyze', sweep(), 'plot'];
    case 'picture': return ['analyze', pictureInputs(state), 'picture'];
    default: throw new Error(`unknown download ${kind}`);
  }
}

function withoutY(inputs) {
  const { y, ...rest } = inputs;
  return rest;
}

async function download(kind) {
  const state = readState();
  let [command, inputs, format] = downloadRequest(kind, state);
  if (command === 'analyze-or-synthesize') command = state.mode;
  const status = $('#copy-status');
  try {
    const file = await mline.file(command, inputs, format);
    const url = URL.createObjectURL(new Blob([file.bytes], { type: file.type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = file.name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  } catch (e) {
    status.textContent = '';
    showError(e, kind.startsWith('point') ? '#form-error' : '#sweep-error');
  }
}

// The substrate presets, as mline materials --names lists them.
async function substrateNames() {
  try {
    const r = await mline.run(['materials', '--names']);
    if (r.status !== 0) return [];
    return new TextDecoder().decode(r.stdout).split('\n').filter((n) => n).map((name) => ({ name }));
  } catch {
    return [];
  }
}

// ---- start -------------------------------------------------------------------------------

// Every change marks the results stale at once, then recomputes after a short pause in typing.
let timer = null;
function scheduleUpdate() {
  updateVisibility(readState());
  const section = $('#results');
  section.dataset.closed = 'pending';
  if (section.dataset.field !== 'idle') section.dataset.field = 'pending';
  $('#sweep').dataset.state = 'pending';
  if ($('#picture').dataset.state !== 'idle') $('#picture').dataset.state = 'pending';
  clearTimeout(timer);
  timer = setTimeout(update, 60);
}

async function start() {
  const status = $('#engine-status');
  try {
    await mline.ready();
  } catch (e) {
    status.textContent = `The engine did not load: ${e.message ?? e}`;
    document.body.dataset.engine = 'failed';
    return;
  }
  const lineTypes = mline.lineTypes();
  setLineTypes(lineTypes);
  buildForm(lineTypes, await substrateNames());
  restore(location.search);
  $('#version').textContent = mline.version ?? '';
  status.textContent = '';
  // As on the command line, mil and inches show losses and delays per inch (until chosen).
  $('#in-units').addEventListener('change', () => {
    $('#in-per').value = ['mil', 'in'].includes($('#in-units').value) ? 'in' : 'm';
  });
  form.addEventListener('input', scheduleUpdate);
  form.addEventListener('change', scheduleUpdate);
  $('#sweep').addEventListener('input', scheduleUpdate);
  $('#sweep').addEventListener('change', scheduleUpdate);
  for (const b of document.querySelectorAll('[data-download]'))
    b.addEventListener('click', () => download(b.dataset.download));
  $('#copy-link').addEventListener('click', async () => {
    try {
      await navigator.clipboard.writeText(location.href);
      $('#copy-status').textContent = 'copied';
    } catch {
      $('#copy-status').textContent = location.href;
    }
  });
  window.addEventListener('popstate', () => { restore(location.search); update(); });
  document.body.dataset.engine = 'ready';
  await update();
}

start();
