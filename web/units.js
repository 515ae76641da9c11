// How the page shows a value of the CLI's JSON, whose keys end in their SI unit: in the unit
// the CLI's table shows it in, with lengths in the chosen unit and losses and delays per metre
// or, as the CLI does with mil or in, per inch.

const lengthUnits = { m: 1, mm: 1e-3, um: 1e-6, mil: 25.4e-6, in: 25.4e-3 };
const inch = 0.0254;

export const lengthChoices = Object.keys(lengthUnits);

// The unit shown for a key, and the factor from its SI value.
export function shownUnit(key, { units = 'mm', per = 'm' } = {}) {
  const perInch = per === 'in';
  if (/delay.*_s_per_m$/.test(key))
    return perInch ? { unit: 'ps/in', scale: 1e12 * inch } : { unit: 'ns/m', scale: 1e9 };
  if (key.endsWith('_db_per_m'))
    return perInch ? { unit: 'dB/in', scale: inch } : { unit: 'dB/m', scale: 1 };
  const table = [
    ['_ohm_per_m', 'Ω/m', 1],
    ['_h_per_m', 'nH/m', 1e9],
    ['_f_per_m', 'pF/m', 1e12],
    ['_s_per_m', 'S/m', 1],
    ['_ohm_m', 'µΩ·cm', 1e8],
    ['_ohm', 'Ω', 1],
    ['_hz', 'GHz', 1e-9],
    ['_db', 'dB', 1],
    ['_deg', '°', 1],
    ['_percent', '%', 1],
  ];
  for (const [suffix, unit, scale] of table)
    if (key.endsWith(suffix)) return { unit, scale };
  if (key.endsWith('_m')) {
    const u = lengthUnits[units] ? units : 'mm';
    return { unit: u === 'um' ? 'µm' : u, scale: 1 / lengthUnits[u] };
  }
  return { unit: '', scale: 1 };
}

// Six significant digits, as the CLI's table writes them.
export function formatNumber(v) {
  if (v === 0) return '0';
  const a = Math.abs(v);
  if (a >= 1e-4 && a < 1e6) return String(Number(v.toPrecision(6)));
  const [m, e] = v.toExponential(5).split('e');
  return `${String(Number(m))}e${e}`;
}

export function shownValue(key, value, settings) {
  const { unit, scale } = shownUnit(key, settings);
  return { text: formatNumber(value * scale), unit };
}
