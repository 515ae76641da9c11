// The page's inputs: a bare length refused beside its field with the CLI's message, the state
// in the link and back, a label on every control, the keyboard, a phone's width, and no
// request outside the page's own origin.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, openBrowser, cliFailure, cliRows } from './harness.mjs';
import { enterCase, settled, pageRow, assertSameRow } from './page_driver.mjs';

const base = { line: 'microstrip', er: '4.4', h: '1.6mm', w: '3mm', t: '35um', f: '1GHz' };

describe('the inputs of the page', () => {
  let session;
  before(async () => { session = await openPage(); });
  after(async () => {
    const { requests, foreign, origin, consoleErrors } = session;
    await session.close();
    assert.deepEqual(foreign, [], 'no request outside the page\'s origin');
    assert.ok(requests.some((u) => u.endsWith('.wasm')), 'the engine was fetched from ' + origin);
    assert.deepEqual(consoleErrors, [], 'no error in the console');
  });

  // Each: the field and what is typed there, on the base case.
  const refused = [
    ['h', '1.6'],
    ['w', '8'],
    ['f', '2.4'],
    ['t', '35 um'],
    ['er', '4.4mm'],
  ];
  for (const [name, value] of refused) {
    it(`refuses --${name} ${value} beside its field with the CLI's message and shows no result`, async () => {
      const { page } = session;
      await enterCase(page, { ...base, [name]: value });
      const state = await settled(page);
      const cli = cliFailure('analyze', { ...base, [name]: value });
      assert.equal(cli.status, 2);
      const message = cli.stderr.trim().replace(/^mline: /, '');
      assert.equal(state.closed, 'error');
      assert.equal((await page.textContent(`#err-${name}`)).trim(), message);
      assert.ok(await page.isVisible(`#err-${name}`));
      assert.equal(await page.getAttribute(`#in-${name}`, 'aria-invalid'), 'true');
      assert.equal(await page.$$eval('#result-table td[data-key], #all-table td[data-key]',
        (c) => c.length), 0, 'no result is shown');
      // Mended, the message goes and the result comes.
      await page.fill(`#in-${name}`, base[name]);
      await settled(page);
      assert.ok(await page.isHidden(`#err-${name}`));
      assertSameRow(await pageRow(page, 'closed'), cliRows('analyze', base)[0], 'mended');
    });
  }

  it('keeps the state in the link, and a link restores it', async () => {
    const { page, context } = session;
    const inputs = { line: 'coupled-microstrip', solver: 'field', er: '3.66', h: '8mil', w: '5mil',
      s: '6mil', t: '0.5oz', f: '10GHz', tand: '0.004', 'mask-t': '0.8mil', metal: 'copper' };
    await enterCase(page, inputs, { units: 'mil', per: 'in', to: '30GHz', points: '31' });
    await settled(page);
    const url = page.url();
    const values = (p) => p.$$eval('#inputs input, #inputs select, #sweep input, #sweep select',
      (list) => list.map((c) => `${c.id || c.name} ${c.type === 'radio' ? c.checked : c.value}`));
    const shownValues = (p) => p.$$eval('#result-table td[data-key]',
      (cells) => cells.map((c) => `${c.dataset.solver} ${c.dataset.key} ${c.textContent}`));
    const before = await values(page);
    const shown = await shownValues(page);
    assert.ok(shown.length > 10);
    const other = await context.newPage();
    try {
      await other.goto(url);
      await other.waitForFunction(() => document.body.dataset.engine === 'ready');
      await settled(other);
      assert.deepEqual(await values(other), before);
      assert.deepEqual(await shownValues(other), shown);
      assert.equal(other.url(), url);
    } finally {
      await other.close();
    }
  });

  it('answers at once while the field solver works in its worker', async () => {
    const { page } = session;
    // A solve of several hundred milliseconds; the closed forms answer first, and the page
    // answers this script while the solve goes on: were the solve on the page's own thread,
    // the state would be read only after it.
    await enterCase(page, { line: 'coupled-microstrip', solver: 'field', er: '4.4', h: '0.2mm',
      w: '0.15mm', s: '0.2mm', t: '35um', f: '5GHz', 'mask-t': '20um', accuracy: '2e-5',
      metal: 'copper' });
    await page.waitForFunction(() => document.querySelector('#results').dataset.closed === 'done');
    assert.equal(await page.getAttribute('#results', 'data-field'), 'pending');
    assert.ok(await page.isVisible('#result-table td[data-solver="closed"][data-key="z_diff_ohm"]'));
    const state = await settled(page);
    assert.equal(state.field, 'done');
  });

  it('labels every control', async () => {
    const unlabelled = await session.page.$$eval('input, select, button', (list) => list
      .filter((c) => c.type !== 'hidden' && c.labels?.length === 0 && !c.getAttribute('aria-label') &&
        !(c.tagName === 'BUTTON' && c.textContent.trim()))
      .map((c) => c.outerHTML));
    assert.deepEqual(unlabelled, []);
  });

  it('is worked by the keyboard: the line type chosen with the arrow keys', async () => {
    const { page } = session;
    await enterCase(page, base);
    await settled(page);
    await page.focus('#in-line');
    await page.keyboard.press('ArrowDown'); // the next type: coupled-microstrip
    await page.keyboard.press('Tab');
    assert.equal(await page.inputValue('#in-line'), 'coupled-microstrip');
    await settled(page);
    assert.ok(await page.isVisible('#in-s'));
    const row = await pageRow(page, 'closed');
    assert.ok('z_diff_ohm' in row, 'a pair\'s values are shown');
  });
});

describe('the page on a phone', () => {
  it('fits 390 pixels without sideways scrolling, every field reachable', async () => {
    const session = await openPage('?line=coupled-microstrip&solver=field',
      { viewport: { width: 390, height: 844 } });
    try {
      const { page } = session;
      await settled(page);
      const overflow = await page.evaluate(() => document.documentElement.scrollWidth - innerWidth);
      assert.ok(overflow <= 0, `the page is ${overflow} px wider than the phone`);
      const outside = await page.$$eval('#inputs input, #inputs select', (list) => list
        .filter((c) => c.offsetParent !== null)
        .filter((c) => { const r = c.getBoundingClientRect(); return r.left < 0 || r.right > innerWidth; })
        .map((c) => c.id));
      assert.deepEqual(outside, []);
      // Both solvers' columns of the results fit too, and the main values stay in sight.
      const table = await page.$eval('#result-table', (t) => t.scrollWidth - t.clientWidth);
      assert.ok(table <= 0, `the results are ${table} px wider than their box`);
      assert.match(await page.textContent('#summary'), /Zdiff [0-9.]+ Ω/);
      assert.ok(await page.isVisible('#summary'));
      const bar = await page.$eval('#summary', (e) => e.getBoundingClientRect().bottom);
      assert.ok(bar <= 844, 'the bar of main values is on the screen');
    } finally {
      await session.close();
    }
  });
});
