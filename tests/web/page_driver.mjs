// Driving the page as a person does: choose the line type, clear every field and type the
// inputs of a case, then read the values the page holds, whole, from its table of every key.
import assert from 'node:assert/strict';
import { relativeDifference } from './harness.mjs';

// The page's own settings, set by choice; everything else is typed or chosen in its field.
const pageSettings = new Set(['mode', 'target', 'solve', 'units', 'per', 'from', 'to', 'points',
  'y']);
const settingDefaults = { units: 'mm', per: 'm', from: '0.1GHz', to: '20GHz', points: '50',
  y: 'impedance' };

// Types a case into the page. `inputs` holds the CLI's inputs (every one the run has: the
// fields left out are emptied), `page` the page's own settings (mode, solve, ...).
export async function enterCase(page, inputs, given = {}) {
  const settings = { ...settingDefaults, ...given };
  const mode = settings.mode ?? 'analyze';
  await page.check(`input[name="mode"][value="${mode}"]`);
  await page.selectOption('#in-line', inputs.line ?? 'microstrip');
  await page.selectOption('#in-solver', inputs.solver ?? 'closed');
  await page.selectOption('#in-substrate', inputs.substrate ?? '');
  if (mode === 'synthesize') {
    if (settings.target) await page.selectOption('#in-target', settings.target);
    if (await page.isVisible('#in-solve')) await page.selectOption('#in-solve', settings.solve ?? 'w');
  }
  for (const [name, value] of Object.entries(settings))
    if (pageSettings.has(name) && !['mode', 'target', 'solve'].includes(name))
      await setControl(page, name, value);
  // Every visible text field emptied, then the case typed.
  const visible = await page.$$eval('#inputs .field:not([hidden]) input[type="text"]:not(:disabled)',
    (list) => list.map((i) => i.name));
  for (const name of visible) if (!(name in inputs)) await page.fill(`#in-${name}`, '');
  const choices = await page.$$eval('#inputs .field:not([hidden]) select', (list) =>
    list.filter((c) => [...c.options].some((o) => o.value === '')).map((c) => c.name));
  for (const name of choices) if (!(name in inputs)) await page.selectOption(`#in-${name}`, '');
  for (const [name, value] of Object.entries(inputs)) {
    if (['line', 'solver', 'substrate'].includes(name)) continue;
    await setControl(page, name, String(value));
  }
}

async function setControl(page, name, value) {
  const control = page.locator(`#in-${name}`);
  if (await control.evaluate((c) => c.tagName) === 'SELECT') await control.selectOption(value);
  else await control.fill(value);
}

// Waits until the page has answered the state typed last: the closed forms, and the field
// solver when it was chosen (its worker may take a few seconds).
export async function settled(page, { timeout = 60000 } = {}) {
  await page.waitForFunction(() => {
    const r = document.querySelector('#results').dataset;
    const s = document.querySelector('#sweep').dataset;
    const p = document.querySelector('#picture').dataset;
    return r.closed !== 'pending' && r.field !== 'pending' && s.state !== 'pending' &&
      p.state !== 'pending';
  }, null, { timeout, polling: 50 });
  return page.evaluate(() => ({ ...document.querySelector('#results').dataset }));
}

// The values of one solver's column of the table of every key: {key: number or text}.
export async function pageRow(page, solver) {
  return page.$$eval(`#all-table td[data-solver="${solver}"][data-key]`, (cells) =>
    Object.fromEntries(cells.map((c) => [c.dataset.key, c.dataset.value])));
}

// Every key of the CLI's row is on the page with the same value, and the page shows no key
// the CLI does not write. The closed forms' values compare to 1e-12 relative; the field
// solver's LU rounds differently in WebAssembly, as between processors, so its values compare
// at 1e-9 relative, as the golden files compare them across processors. Residuals (error
// estimates, a synthesis' distance from its target) compare absolutely, at the same 1e-12 or
// 1e-9 of the target where there is one: a residual near zero has no relative digits.
export function assertSameRow(shown, expected, what, { solver = 'closed' } = {}) {
  assert.deepEqual(Object.keys(shown).sort(), Object.keys(expected).sort(), `${what}: the keys`);
  for (const [key, want] of Object.entries(expected)) {
    if (typeof want === 'number') {
      const got = Number(shown[key]);
      const tolerance = solver === 'closed' ? 1e-12 : 1e-9;
      const scale = Math.max(1, Math.abs(expected[key.replace('_error', '_target')] ?? 0));
      const close = key.includes('error') ? Math.abs(got - want) <= tolerance * scale
        : relativeDifference(got, want) <= tolerance;
      assert.ok(close, `${what}: ${key} is ${shown[key]} on the page, ${want} from the CLI`);
    } else {
      assert.equal(shown[key], String(want), `${what}: ${key}`);
    }
  }
}
