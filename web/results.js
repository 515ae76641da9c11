// The results as tables: the main quantities of the line type in the chosen units, one column
// per solver, and every key of the rows as the CLI's JSON has it. Each value's cell keeps the
// row's number whole in data-value, so that what the page holds can be read to the last bit.
import { isPair, solvedNames } from './fields.js';
import { shownValue } from './units.js';

const singleKeys = [
  ['z0_ohm', 'Z0'], ['eeff', 'εeff'], ['z0_static_ohm', 'Z0 static'],
  ['eeff_static', 'εeff static'], ['loss_conductor_db_per_m', 'conductor loss'],
  ['loss_dielectric_db_per_m', 'dielectric loss'], ['loss_db_per_m', 'loss'],
  ['loss_db', 'loss over the length'], ['delay_s_per_m', 'delay'],
  ['wavelength_m', 'wavelength'], ['phase_deg', 'phase'],
];
const pairKeys = [
  ['z_even_ohm', 'Ze'], ['z_odd_ohm', 'Zo'], ['z_diff_ohm', 'Zdiff'],
  ['z_common_ohm', 'Zcommon'], ['eeff_even', 'εeff even'], ['eeff_odd', 'εeff odd'],
  ['coupling_db', 'coupling'], ['loss_even_db_per_m', 'loss even'],
  ['loss_odd_db_per_m', 'loss odd'], ['delay_even_s_per_m', 'delay even'],
  ['delay_odd_s_per_m', 'delay odd'], ['wavelength_even_m', 'wavelength even'],
  ['wavelength_odd_m', 'wavelength odd'],
];
const solvedKeys = [['w_m', 'width w'], ['s_m', 'gap s'], ['g_m', 'gap g'], ['len_m', 'length']];
const fieldKeys = [['field_error_estimate', 'error estimate (C, L)'],
  ['field_loss_error_estimate', 'error estimate (R, G)']];

export const solverNames = { closed: 'closed forms', field: 'field solver' };

// The main table's rows for a line type and command.
function mainKeys(line, mode) {
  const keys = [...(isPair(line) ? pairKeys : singleKeys)];
  if (mode === 'synthesize') keys.unshift(...solvedKeys.slice(0, 3));
  return [...keys, ...fieldKeys];
}

function cell(tag, text, attrs = {}) {
  const c = document.createElement(tag);
  c.textContent = text;
  for (const [k, v] of Object.entries(attrs)) c.setAttribute(k, v);
  return c;
}

// rowsBySolver: {closed: row or null, field: row or null, ...}; a solver not asked is absent.
export function renderMain(container, rowsBySolver, { line, mode, units, per }) {
  const solvers = Object.keys(rowsBySolver);
  const table = document.createElement('table');
  table.className = 'values';
  const head = table.createTHead().insertRow();
  head.append(cell('th', 'quantity', { scope: 'col' }));
  for (const s of solvers) head.append(cell('th', solverNames[s], { scope: 'col' }));
  head.append(cell('th', 'unit', { scope: 'col' }));
  const body = table.createTBody();
  if (solvers.some((s) => rowsBySolver[s]?.error)) {
    // A point the model cannot compute is a row with its error, as the CLI writes it.
    const tr = body.insertRow();
    tr.className = 'row-error';
    tr.append(cell('th', 'error', { scope: 'row' }));
    for (const s of solvers) tr.append(cell('td', rowsBySolver[s]?.error ?? '', { 'data-solver': s }));
    tr.append(cell('td', '', { class: 'unit' }));
  }
  for (const [key, label] of mainKeys(line, mode)) {
    if (!solvers.some((s) => rowsBySolver[s] && key in rowsBySolver[s])) continue;
    const tr = body.insertRow();
    tr.append(cell('th', label, { scope: 'row' }));
    let unit = '';
    for (const s of solvers) {
      const row = rowsBySolver[s];
      if (row && key in row) {
        const shown = shownValue(key, row[key], { units, per });
        unit = shown.unit;
        tr.append(cell('td', shown.text, { 'data-key': key, 'data-solver': s,
          'data-value': String(row[key]), title: String(row[key]) }));
      } else {
        // … while the solver works; nothing where its row has no such key.
        tr.append(cell('td', row === null ? '…' : '', { 'data-solver': s }));
      }
    }
    tr.append(cell('td', unit, { class: 'unit' }));
  }
  container.replaceChildren(table);
}

// Every key of the rows, SI values whole.
export function renderAll(container, rowsBySolver) {
  const solvers = Object.keys(rowsBySolver).filter((s) => rowsBySolver[s]);
  const keys = [];
  for (const s of solvers)
    for (const k of Object.keys(rowsBySolver[s])) if (!keys.includes(k)) keys.push(k);
  const table = document.createElement('table');
  table.className = 'values all';
  const head = table.createTHead().insertRow();
  head.append(cell('th', 'key', { scope: 'col' }));
  for (const s of solvers) head.append(cell('th', solverNames[s], { scope: 'col' }));
  const body = table.createTBody();
  for (const key of keys) {
    const tr = body.insertRow();
    tr.append(cell('th', key, { scope: 'row' }));
    for (const s of solvers) {
      const v = rowsBySolver[s][key];
      tr.append(v === undefined ? cell('td', '', { 'data-solver': s })
        : cell('td', String(v), { 'data-key': key, 'data-solver': s, 'data-value': String(v) }));
    }
  }
  container.replaceChildren(table);
}

// One line of the main values, for the bar that stays in sight on a phone: the field
// solver's when it has answered, else the closed forms'.
export function renderSummary(container, rowsBySolver, state) {
  const { line, units, per } = state;
  const solver = rowsBySolver.field && !rowsBySolver.field.error ? 'field' : 'closed';
  const row = rowsBySolver[solver];
  if (!row || row.error) {
    container.textContent = row?.error ?? '';
    return;
  }
  const keys = isPair(line) ? [['z_diff_ohm', 'Zdiff'], ['z_even_ohm', 'Ze'], ['z_odd_ohm', 'Zo'],
    ['eeff_odd', 'εeff odd']] : [['z0_ohm', 'Z0'], ['eeff', 'εeff'], ['loss_db_per_m', 'loss']];
  keys.unshift(...solvedNames(state).map((name) => [`${name}_m`, name]));
  const parts = keys.filter(([k]) => k in row).map(([k, label]) => {
    const shown = shownValue(k, row[k], { units, per });
    return `${label} ${shown.text}${shown.unit ? ' ' + shown.unit : ''}`;
  });
  container.textContent = `${parts.join(' · ')} (${solverNames[solver]})`;
}
