// What the page draws and what it downloads: the field picture with its conductors, the sweep's
// plot, every download equal to the CLI's file (byte for byte, but for the last bits of a
// Touchstone file's numbers and a field picture's colours), and the README's screenshot.
import { describe, it, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, copyFileSync } from 'node:fs';
import { openPage, cliFile, cliArgs, cliRows, artifact } from './harness.mjs';
import { enterCase, settled } from './page_driver.mjs';

const microstrip = { line: 'microstrip', er: '4.4', h: '1.6mm', w: '3mm', t: '35um', f: '1GHz' };
const pair = { line: 'coupled-microstrip', er: '4.4', h: '0.2mm', w: '0.15mm', s: '0.2mm',
  t: '35um', f: '5GHz' };
const sweep = { from: '1GHz', to: '10GHz', points: '10' };
const swept = { f: '1GHz:10GHz:10' };

// Each: what, the inputs and page settings, the button, the CLI's command line for the same
// file (OUT where its name goes), and the name the download takes.
const downloads = [
  ['the point as CSV', { ...microstrip, len: '10cm', tand: '0.02', metal: 'copper' }, {},
    'point-csv', (i) => [...cliArgs('analyze', i), '--format', 'csv', '-o', 'OUT'], 'mline.csv'],
  ['a pair\'s point as JSON', { ...pair, line: 'coupled-stripline', h: '1mm' }, {},
    'point-json', (i) => [...cliArgs('analyze', i), '--format', 'json', '-o', 'OUT'], 'mline.json'],
  ['a synthesis as CSV', { ...microstrip, w: undefined, z0: '50' }, { mode: 'synthesize' },
    'point-csv', (i) => [...cliArgs('synthesize', i), '--format', 'csv', '-o', 'OUT'], 'mline.csv'],
  ['the sweep as CSV', { line: 'gcpw', er: '3.5', h: '0.5mm', w: '1mm', g: '0.2mm', t: '35um',
    f: '1GHz', tand: '0.004' }, sweep, 'sweep-csv',
  (i) => [...cliArgs('analyze', { ...i, ...swept }), '--format', 'csv', '-o', 'OUT'], 'mline.csv'],
  ['a two-port Touchstone file', { ...microstrip, len: '5cm', tand: '0.02' }, sweep, 'touchstone',
    (i) => [...cliArgs('sparams', { ...i, ...swept }), '-o', 'OUT'], 'mline.s2p'],
  ['a four-port Touchstone file', { ...pair, len: '2cm' }, sweep, 'touchstone',
    (i) => [...cliArgs('sparams', { ...i, ...swept }), '-o', 'OUT'], 'mline.s4p'],
  ['the sweep\'s plot', { ...microstrip, tand: '0.02' }, { ...sweep, y: 'impedance-loss' }, 'plot',
    (i) => [...cliArgs('analyze', { ...i, ...swept, y: 'z0_ohm,loss_db_per_m' }), '--plot', 'OUT'],
    'mline-plot.svg'],
  ['the field picture', { ...pair, solver: 'field' }, {}, 'picture',
    (i) => [...cliArgs('analyze', i), '--picture', 'OUT'], 'mline-picture.svg'],
  ['the picture of a closed-form synthesis\' answer', { ...microstrip, w: undefined, z0: '50' },
    { mode: 'synthesize' }, 'picture', (i) => {
      const { z0, ...line } = i;
      const w = `${cliRows('synthesize', i)[0].w_m}m`;
      return [...cliArgs('analyze', { ...line, w, solver: 'field' }), '--picture', 'OUT'];
    }, 'mline-picture.svg'],
];

// A Touchstone file's comment and option lines are the CLI's bytes; its S-parameters are the
// CLI's to 1e-14 relative: WebAssembly's C library (exp, sin, cos) and complex arithmetic
// round the last bit of some of them otherwise.
function assertSameTouchstone(got, want, what) {
  const a = got.split('\n');
  const b = want.split('\n');
  assert.equal(a.length, b.length, `${what}: the lines`);
  for (let i = 0; i < a.length; ++i) {
    if (/^\s*[!#[]/.test(b[i]) || b[i].trim() === '') {
      assert.equal(a[i], b[i], `${what}: line ${i + 1}`);
      continue;
    }
    const x = a[i].trim().split(/\s+/).map(Number);
    const y = b[i].trim().split(/\s+/).map(Number);
    assert.equal(x.length, y.length, `${what}: line ${i + 1}`);
    for (let k = 0; k < y.length; ++k)
      assert.ok(Math.abs(x[k] - y[k]) <= 1e-14 * Math.max(Math.abs(x[k]), Math.abs(y[k])),
        `${what}: line ${i + 1}, number ${k + 1}: ${x[k]} on the page, ${y[k]} from the CLI`);
  }
}

// A field picture is the CLI's bytes but for the colour of a few cells of |E|: the field
// solver's last bits differ in WebAssembly, and a value on a step of the colour scale goes
// to its neighbour. Every other byte, and each colour to within two steps of 256, is the same.
function assertSamePicture(got, want, what) {
  const colour = /fill="#([0-9a-f]{6})"/g;
  assert.equal(got.replace(colour, 'fill=""'), want.replace(colour, 'fill=""'), `${what}: the drawing`);
  const a = [...got.matchAll(colour)].map((m) => m[1]);
  const b = [...want.matchAll(colour)].map((m) => m[1]);
  let differ = 0;
  for (let i = 0; i < b.length; ++i) {
    if (a[i] === b[i]) continue;
    ++differ;
    for (let c = 0; c < 6; c += 2) {
      const step = Math.abs(parseInt(a[i].slice(c, c + 2), 16) - parseInt(b[i].slice(c, c + 2), 16));
      assert.ok(step <= 2, `${what}: cell ${i + 1} is #${a[i]} on the page, #${b[i]} from the CLI`);
    }
  }
  assert.ok(differ <= b.length / 100, `${what}: ${differ} of ${b.length} colours differ`);
}

function defined(inputs) {
  return Object.fromEntries(Object.entries(inputs).filter(([, v]) => v !== undefined));
}

describe('the page\'s pictures and files', () => {
  let session;
  before(async () => { session = await openPage(); });
  after(async () => {
    const { foreign } = session;
    await session.close();
    assert.deepEqual(foreign, [], 'no request outside the page\'s origin');
  });

  for (const [what, rawInputs, settings, button, args, name] of downloads) {
    it(`downloads ${what}, equal to the CLI's file`, async () => {
      const { page } = session;
      const inputs = defined(rawInputs);
      await enterCase(page, inputs, settings);
      await settled(page);
      const [download] = await Promise.all([
        page.waitForEvent('download'),
        page.click(`[data-download="${button}"]`),
      ]);
      assert.equal(download.suggestedFilename(), name);
      const got = readFileSync(await download.path());
      const want = cliFile(args(inputs), name);
      assert.ok(got.length > 0);
      if (button === 'touchstone') assertSameTouchstone(got.toString(), want.toString(), what);
      else if (button === 'picture') assertSamePicture(got.toString(), want.toString(), what);
      else assert.ok(got.equals(want), `${what}: ${got.length} bytes on the page, ${want.length} from the CLI`);
    });
  }

  it('draws the field picture with its conductors', async () => {
    const { page } = session;
    await enterCase(page, { ...pair, solver: 'field', 'mask-t': '20um' });
    await settled(page);
    assert.equal(await page.getAttribute('#picture', 'data-state'), 'done');
    const drawn = await page.$eval('#picture-svg svg', (svg) => {
      const box = svg.getBoundingClientRect();
      const strips = [...svg.querySelectorAll('polygon')].filter((p) => p.querySelector('title'));
      return { width: box.width, height: box.height, strips: strips.map((p) => {
        const b = p.getBoundingClientRect();
        return { name: p.querySelector('title').textContent, width: b.width, height: b.height,
          fill: getComputedStyle(p).fill };
      }), cells: svg.querySelectorAll('rect').length };
    });
    assert.ok(drawn.width > 300 && drawn.height > 100, `the picture is ${drawn.width} x ${drawn.height}`);
    assert.deepEqual(drawn.strips.map((s) => s.name), ['1', '2']);
    for (const s of drawn.strips) assert.ok(s.width > 5 && s.height > 0.5, `strip ${s.name} is drawn`);
    assert.ok(drawn.cells > 1000, 'the field is drawn as coloured cells');
    // The conductors' colour is on the rendered picture, at the strips' places.
    const painted = await page.$eval('#picture-svg svg', async (svg) => {
      const image = new Image();
      const url = URL.createObjectURL(new Blob([svg.outerHTML], { type: 'image/svg+xml' }));
      image.src = url;
      await image.decode();
      const canvas = new OffscreenCanvas(image.naturalWidth, image.naturalHeight);
      const g = canvas.getContext('2d');
      g.drawImage(image, 0, 0);
      URL.revokeObjectURL(url);
      const data = g.getImageData(0, 0, canvas.width, canvas.height).data;
      let metal = 0;
      for (let i = 0; i < data.length; i += 4)
        if (Math.abs(data[i] - 0xe8) < 8 && Math.abs(data[i + 1] - 0xa3) < 8 && Math.abs(data[i + 2] - 0x3d) < 8) ++metal;
      return metal;
    });
    assert.ok(painted > 50, `${painted} pixels of the conductors' colour`);
  });

  it('draws the sweep as a plot of the chosen quantity', async () => {
    const { page } = session;
    await enterCase(page, { ...pair }, { ...sweep, y: 'eeff' });
    await settled(page);
    const plot = await page.$eval('#plot-svg svg', (svg) => ({
      text: svg.textContent,
      width: svg.getBoundingClientRect().width,
      curves: [...svg.querySelectorAll('path, polyline')].filter((p) =>
        (p.getAttribute('d') ?? p.getAttribute('points') ?? '').length > 100).length,
    }));
    assert.ok(plot.width > 300);
    assert.ok(plot.curves >= 2, 'the even and the odd mode\'s curves');
    assert.match(plot.text, /f \[GHz\]/);
  });

  it('takes the README\'s screenshot', async () => {
    const { page } = session;
    await page.setViewportSize({ width: 1440, height: 1000 });
    await enterCase(page, { ...pair, solver: 'field', 'mask-t': '20um', tand: '0.02',
      metal: 'copper', len: '5cm' }, { from: '0.1GHz', to: '20GHz', points: '40' });
    await settled(page);
    await page.evaluate(() => { document.activeElement?.blur(); scrollTo(0, 0); });
    const path = artifact('web-page.png');
    await page.screenshot({ path, fullPage: false });
    if (process.env.MLINE_WEB_SCREENSHOT) copyFileSync(path, process.env.MLINE_WEB_SCREENSHOT);
    assert.ok(readFileSync(path).length > 10000);
  });
});
