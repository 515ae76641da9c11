// The page's inputs, one entry each: the CLI's option name (without its dashes), its label, the
// fieldset it sits in, what it holds (a value with its unit, a number, or a word from a list),
// and which line types, commands and solvers use it. The form, the inputs of every call and
// the link's state are all made from this table.

// The line types as the engine lists them (mline.lineTypes()): each one's name, title,
// whether it is a pair or buried between planes, and the geometry inputs it takes beyond er,
// h, w and t. The form asks for what the line type takes.
let lineTypes = new Map();

export function setLineTypes(list) {
  lineTypes = new Map(list.map((t) => [t.name, t]));
}

function lineType(name) {
  return lineTypes.get(name) ?? { name, pair: false, buried: false, takes: [] };
}

// kind: 'length' (a value with a unit: a bare length is refused), 'number', 'frequency',
// 'angle', 'word' (a select); geometry: asked only of the line types that take it; surface:
// only over a substrate (not buried between planes); commands: 'analyze' or 'synthesize'
// (both when absent); field: only for the field solver.
export const fields = [
  { name: 'line', label: 'Line type', group: 'line', kind: 'word', value: 'microstrip' },
  { name: 'solver', label: 'Solver', group: 'line', kind: 'word', value: 'closed',
    choices: [['closed', 'closed forms'], ['field', 'field solver (and the closed forms)']] },

  { name: 'substrate', label: 'Substrate preset', group: 'substrate', kind: 'word', value: '',
    choices: [['', 'none: εr and tan δ below']] },
  { name: 'er', label: 'Permittivity εr', group: 'substrate', kind: 'number', value: '4.4',
    hint: 'e.g. 4.4', preset: true },
  { name: 'tand', label: 'Loss tangent tan δ', group: 'substrate', kind: 'number', value: '',
    hint: 'e.g. 0.02', preset: true },
  { name: 'h', label: 'Height h', group: 'substrate', kind: 'length', value: '1.6mm',
    hint: 'e.g. 1.6mm, 62mil', help: 'the substrate; a stripline: below the strip' },
  { name: 'h-above', label: 'Height above h-above', group: 'substrate', kind: 'length',
    value: '', geometry: true, hint: 'default h: centred' },

  { name: 'w', label: 'Width w', group: 'conductor', kind: 'length', value: '3mm',
    hint: 'e.g. 0.2mm, 8mil', solvable: true },
  { name: 's', label: 'Gap s', group: 'conductor', kind: 'length', value: '0.2mm',
    geometry: true, help: 'between the strips',
    solvable: true },
  { name: 'g', label: 'Gap g', group: 'conductor', kind: 'length', value: '0.2mm',
    geometry: true, help: 'from the strip to the coplanar grounds', solvable: true },
  { name: 'ground-w', label: 'Ground width', group: 'conductor', kind: 'length', value: '',
    geometry: true, hint: 'default: semi-infinite' },
  { name: 'layer-gap', label: 'Layer gap', group: 'conductor', kind: 'length',
    value: '0.2mm', geometry: true, help: 'dielectric between the strips' },
  { name: 'offset', label: 'Offset', group: 'conductor', kind: 'length', value: '',
    geometry: true, hint: 'default 0', help: 'of the strips\' centres' },
  { name: 't', label: 'Thickness t', group: 'conductor', kind: 'length', value: '35um',
    hint: 'e.g. 35um, 1oz' },
  { name: 'metal', label: 'Metal', group: 'conductor', kind: 'word', value: '',
    choices: [['', 'perfect (no conductor loss)'], ['copper', 'copper'], ['gold', 'gold'],
      ['silver', 'silver'], ['aluminium', 'aluminium']] },
  { name: 'rough', label: 'Roughness (RMS)', group: 'conductor', kind: 'length', value: '',
    hint: 'e.g. 1um' },

  { name: 'f', label: 'Frequency f', group: 'frequency', kind: 'frequency', value: '1GHz',
    hint: 'e.g. 2.4GHz' },
  { name: 'len', label: 'Length', group: 'frequency', kind: 'length', value: '',
    hint: 'e.g. 10cm or 90deg' },

  { name: 'z0', label: 'Target Z0 (Ω)', group: 'synthesis', kind: 'number', value: '50',
    commands: ['synthesize'], targets: ['single', 'coupling'] },
  { name: 'zdiff', label: 'Target Zdiff (Ω)', group: 'synthesis', kind: 'number', value: '100',
    commands: ['synthesize'], targets: ['zdiff'] },
  { name: 'z-even', label: 'Target Ze (Ω)', group: 'synthesis', kind: 'number', value: '60',
    commands: ['synthesize'], targets: ['modes'] },
  { name: 'z-odd', label: 'Target Zo (Ω)', group: 'synthesis', kind: 'number', value: '40',
    commands: ['synthesize'], targets: ['modes'] },
  { name: 'coupling', label: 'Target coupling (dB)', group: 'synthesis', kind: 'number',
    value: '-20', commands: ['synthesize'], targets: ['coupling'] },

  { name: 'mask-t', label: 'Solder mask thickness', group: 'field', kind: 'length', value: '',
    surface: true, field: true, hint: 'e.g. 20um' },
  { name: 'mask-er', label: 'Solder mask εr', group: 'field', kind: 'number', value: '',
    surface: true, field: true, hint: 'default 3.5' },
  { name: 'cover-h', label: 'Cover height', group: 'field', kind: 'length', value: '',
    surface: true, field: true, hint: 'a layer burying the strip' },
  { name: 'cover-er', label: 'Cover εr', group: 'field', kind: 'number', value: '',
    surface: true, field: true, hint: 'default εr' },
  { name: 'etch-angle', label: 'Etch angle', group: 'field', kind: 'angle', value: '',
    field: true, hint: 'e.g. 60deg' },
  { name: 'accuracy', label: 'Accuracy', group: 'field', kind: 'number', value: '',
    field: true, hint: 'default 0.001' },
];

// The page's own settings, kept in the link beside the inputs.
export const settings = [
  { name: 'mode', value: 'analyze' },
  { name: 'target', value: 'zdiff' },
  { name: 'solve', value: 'w' },
  { name: 'units', value: 'mm' },
  { name: 'per', value: 'm' },
  { name: 'from', value: '0.1GHz' },
  { name: 'to', value: '20GHz' },
  { name: 'points', value: '50' },
  { name: 'y', value: 'impedance' },
];

export function isPair(line) {
  return lineType(line).pair;
}

// A pair's targets: Zdiff (with w or s given), Ze and Zo, or a coupler's coupling and Z0
// (both of these solve w and s together).
export const pairTargets = [['zdiff', 'Zdiff'], ['modes', 'Ze and Zo'], ['coupling', 'coupling and Z0']];

// Whether a line type's synthesis offers a choice of targets: a pair with a gap s.
export function offersTargets(line) {
  return isPair(line) && lineType(line).takes.includes('s');
}

export function targetOf(state) {
  if (!isPair(state.line)) return 'single';
  if (!offersTargets(state.line)) return 'zdiff';
  return pairTargets.some(([t]) => t === state.target) ? state.target : 'zdiff';
}

// The dimensions synthesize solves in this state.
export function solvedNames(state) {
  if (state.mode !== 'synthesize') return [];
  const target = targetOf(state);
  if (target === 'modes' || target === 'coupling') return ['w', 's'];
  return [state.solve];
}

// Whether a field is asked in this state: its line type, command and solver.
export function applies(field, state) {
  const type = lineType(state.line);
  if (field.geometry && !type.takes.includes(field.name)) return false;
  if (field.surface && type.buried) return false;
  if (field.targets && !field.targets.includes(targetOf(state))) return false;
  if (field.commands && !field.commands.includes(state.mode)) return false;
  if (field.field && state.solver !== 'field') return false;
  return true;
}

// What synthesize may solve for on a line type: the width, or the gap beside it.
export function solvableFor(line) {
  const takes = lineType(line).takes;
  return ['w', ...['s', 'g'].filter((gap) => takes.includes(gap))];
}
