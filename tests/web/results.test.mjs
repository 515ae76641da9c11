// The page's values equal the CLI's JSON for the same inputs, typed into its fields: every line
// type, both solvers, analysis and synthesis.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, cliRows, cliArgs, runMline } from './harness.mjs';
import { enterCase, settled, pageRow, assertSameRow } from './page_driver.mjs';

// Each case: the CLI's inputs (as typed, with their units) and the page's settings.
const cases = [
  [{ line: 'microstrip', er: '4.4', h: '1.6mm', w: '3mm', t: '35um', f: '1GHz' }],
  [{ line: 'microstrip', er: '3.66', h: '10mil', w: '22mil', t: '1oz', f: '10GHz', tand: '0.004',
    metal: 'copper', rough: '1um', len: '5cm' }],
  [{ line: 'microstrip', substrate: 'ro4350b', h: '0.254mm', w: '0.55mm', t: '17um', f: '5GHz',
    len: '90deg' }],
  [{ line: 'coupled-microstrip', er: '4.4', h: '0.2mm', w: '0.15mm', s: '0.2mm', t: '35um',
    f: '5GHz', tand: '0.02' }],
  [{ line: 'stripline', er: '4.4', h: '1mm', 'h-above': '0.6mm', w: '0.3mm', t: '17um', f: '2GHz' }],
  [{ line: 'coupled-stripline', er: '4.4', h: '1mm', w: '0.2mm', s: '0.25mm', t: '17um', f: '2GHz' }],
  [{ line: 'cpw', er: '9.8', h: '0.635mm', w: '0.3mm', g: '0.15mm', t: '5um', f: '20GHz' }],
  [{ line: 'gcpw', er: '3.5', h: '0.5mm', w: '1mm', g: '0.2mm', 'ground-w': '2mm', t: '35um',
    f: '5GHz', metal: 'gold' }],
  [{ line: 'broadside-stripline', er: '4.4', h: '1mm', w: '0.3mm', 'layer-gap': '0.2mm', t: '0',
    f: '1GHz' }],
  [{ line: 'microstrip', solver: 'field', er: '4.4', h: '1.6mm', w: '3mm', t: '35um', f: '1GHz',
    'mask-t': '20um', 'mask-er': '3.5', metal: 'copper', 'etch-angle': '60deg' }],
  [{ line: 'coupled-microstrip', solver: 'field', er: '4.4', h: '0.2mm', w: '0.15mm', s: '0.2mm',
    t: '35um', f: '5GHz', tand: '0.02', metal: 'copper' }],
  [{ line: 'coupled-microstrip', solver: 'field', er: '4.4', h: '0.2mm', w: '0.15mm', s: '0.2mm',
    t: '35um', f: '5GHz', 'etch-angle': '60deg' }],
  [{ line: 'stripline', solver: 'field', er: '4.4', h: '1mm', w: '0.3mm', t: '17um', f: '2GHz' }],
  [{ line: 'coupled-stripline', solver: 'field', er: '4.4', h: '1mm', w: '0.2mm', s: '0.25mm',
    t: '17um', f: '2GHz' }],
  [{ line: 'cpw', solver: 'field', er: '9.8', h: '0.635mm', w: '0.3mm', g: '0.15mm', t: '5um',
    f: '20GHz', 'cover-h': '0.1mm', 'cover-er': '3' }],
  [{ line: 'gcpw', solver: 'field', er: '3.5', h: '0.5mm', w: '1mm', g: '0.2mm', t: '35um',
    f: '5GHz' }],
  [{ line: 'broadside-stripline', solver: 'field', er: '4.4', h: '1mm', w: '0.3mm',
    'layer-gap': '0.2mm', offset: '0.1mm', t: '17um', f: '1GHz' }],
  [{ line: 'microstrip', er: '4.4', h: '1.6mm', t: '35um', f: '1GHz', z0: '50' },
    { mode: 'synthesize' }],
  [{ line: 'microstrip', solver: 'field', er: '4.4', h: '1.6mm', t: '35um', f: '1GHz', z0: '50',
    'mask-t': '20um' }, { mode: 'synthesize' }],
  [{ line: 'coupled-microstrip', er: '4.4', h: '0.2mm', w: '0.15mm', t: '35um', f: '5GHz',
    zdiff: '100' }, { mode: 'synthesize', solve: 's' }],
  [{ line: 'coupled-microstrip', solver: 'field', er: '4.4', h: '0.2mm', s: '0.2mm', t: '35um',
    f: '5GHz', zdiff: '100' }, { mode: 'synthesize' }],
  [{ line: 'cpw', er: '9.8', h: '0.635mm', w: '0.3mm', t: '5um', f: '10GHz', z0: '50' },
    { mode: 'synthesize', solve: 'g' }],
  [{ line: 'coupled-stripline', er: '3.5', h: '0.3mm', t: '17um', f: '2GHz', 'z-even': '60',
    'z-odd': '40' }, { mode: 'synthesize', target: 'modes' }],
  [{ line: 'coupled-microstrip', solver: 'field', er: '4.4', h: '0.2mm', t: '35um', f: '5GHz',
    coupling: '-20', z0: '50' }, { mode: 'synthesize', target: 'coupling' }],
];

// The inputs only the field solver takes: the closed forms' column is of the line without them.
const fieldOnly = ['mask-t', 'mask-er', 'cover-h', 'cover-er', 'etch-angle', 'accuracy'];

function inputsFor(inputs, solver) {
  const own = { ...inputs, solver };
  if (solver === 'closed') for (const name of fieldOnly) delete own[name];
  return own;
}

function title([inputs, settings = {}]) {
  return `${settings.mode ?? 'analyze'} ${inputs.line} ${inputs.solver ?? 'closed'}` +
    (settings.solve ? ` solving ${settings.solve}` : '') +
    (settings.target ? ` for ${settings.target}` : '');
}

// The CLI's unit words as the page writes them.
const unitWords = { ohm: 'Ω', um: 'µm', deg: '°', 'ohm/m': 'Ω/m', 'uohm*cm': 'µΩ·cm' };

// The main table's text and unit for each key, against the CLI's table of the same keys in
// the same length unit (per inch with mil and in, as the CLI shows them).
const shownCases = [
  [{ line: 'microstrip', er: '4.4', h: '1.6mm', w: '3mm', t: '35um', f: '1GHz', tand: '0.02',
    metal: 'copper', len: '5cm' }, { units: 'mm', per: 'm' }],
  [{ line: 'microstrip', er: '3.66', h: '10mil', w: '22mil', t: '1oz', f: '10GHz', tand: '0.004',
    metal: 'copper', len: '2in' }, { units: 'mil', per: 'in' }],
  [{ line: 'coupled-stripline', er: '4.4', h: '1mm', w: '0.2mm', s: '0.25mm', t: '17um',
    f: '2GHz', tand: '0.02', metal: 'copper' }, { units: 'um', per: 'm' }],
];

describe('the page shows the values in the CLI\'s units', () => {
  let session;
  before(async () => { session = await openPage(); });
  after(async () => { await session.close(); });

  for (const [inputs, settings] of shownCases) {
    it(`${inputs.line} in ${settings.units}, per ${settings.per}`, async () => {
      const { page } = session;
      await enterCase(page, inputs, settings);
      await settled(page);
      const shown = await page.$$eval('#result-table td[data-solver="closed"][data-key]', (cells) =>
        cells.map((c) => [c.dataset.key, c.textContent, c.parentElement.querySelector('.unit').textContent]));
      assert.ok(shown.length >= 8);
      // The CLI's table of those keys (two widths, so that it is a table and not one point's view).
      const keys = shown.map(([k]) => k);
      const lines = runMline([...cliArgs('analyze', { ...inputs, w: `${inputs.w},1${inputs.w}` }),
        '--units', settings.units, '--columns', keys.join(',')]).split('\n');
      const headings = lines[0].trim().split(/\s{2,}/).slice(1);
      const cells = lines[1].trim().split(/\s+/).slice(1);
      assert.equal(headings.length, keys.length);
      shown.forEach(([key, text, unit], i) => {
        const cliUnit = /\[(.*)\]$/.exec(headings[i])?.[1] ?? '';
        assert.equal(unit, unitWords[cliUnit] ?? cliUnit, `${key}: the unit`);
        assert.equal(text, cells[i], `${key}: the value shown`);
      });
    });
  }
});

describe('the values typed into the page equal the CLI\'s JSON', () => {
  let session;
  before(async () => { session = await openPage(); });
  after(async () => {
    const { foreign } = session;
    await session.close();
    assert.deepEqual(foreign, [], 'no request outside the page\'s origin');
  });

  for (const [i, c] of cases.entries()) {
    it(`${i + 1}: ${title(c)}`, async () => {
      const [inputs, settings = {}] = c;
      const { page } = session;
      await enterCase(page, inputs, settings);
      const state = await settled(page);
      const command = settings.mode ?? 'analyze';
      const solvers = inputs.solver === 'field' ? ['closed', 'field'] : ['closed'];
      for (const solver of solvers) {
        assert.equal(state[solver], 'done', `the ${solver} column is computed`);
        const expected = cliRows(command, inputsFor(inputs, solver));
        assert.equal(expected.length, 1);
        assertSameRow(await pageRow(page, solver), expected[0], `${title(c)}, ${solver}`, { solver });
      }
    });
  }
});
