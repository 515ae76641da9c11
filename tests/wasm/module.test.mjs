// The WebAssembly module (build/web, from scripts/build-web) against the native mline: the
// same words give the same status, messages and bytes, standard output and files alike, on
// every line type with both solvers; and mline.js turns inputs objects into those words.
// Run by node's test runner: MLINE_WEB_DIR names the site, MLINE the native program.
import {describe, it, before} from 'node:test';
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import {mkdtempSync, readFileSync, existsSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

const site = resolve(process.env.MLINE_WEB_DIR ?? 'build/web');
const program = process.env.MLINE ?? 'mline';
const api = await import(pathToFileURL(join(site, 'mline.js')).href);

function native(words) {
  const dir = mkdtempSync(join(tmpdir(), 'mline-module-test-'));
  const run = spawnSync(program, words.map((w) => w.replaceAll('/out/', `${dir}/`)));
  const files = {};
  for (const w of words.filter((w) => w.startsWith('/out/'))) {
    const path = w.replace('/out/', `${dir}/`);
    if (existsSync(path)) files[w] = readFileSync(path);
  }
  rmSync(dir, {recursive: true, force: true});
  return {status: run.status, stdout: run.stdout, stderr: run.stderr.toString().replaceAll(`${dir}/`, '/out/'), files};
}

// Texts exactly; numbers to a relative `tol` and in the same form (an exponent or none);
// keys holding "error" (residuals, estimates) to 1e-9 absolute, as the golden files compare
// them (tests/support/tolerant_compare.cpp). The C library's elementary functions differ in
// the last bit between the two builds: the closed forms' values agree to about 1e-15, the
// conductor losses from Wheeler's rule (a difference quotient) to about 1e-11, and the
// field solver's values to about 1e-10.
const closedTol = 1e-10;
const fieldTol = 1e-9;
function assertNear(got, want, what, tol) {
  const split = (t) => t.split(/([\s,:{}"\[\]]+)/);
  const a = split(got), b = split(want);
  assert.equal(a.length, b.length, `${what}: another shape\n${got.slice(0, 300)}\n${want.slice(0, 300)}`);
  let key = '';
  for (let i = 0; i < a.length; ++i) {
    if (a[i] === b[i]) {
      if (/^[a-z_0-9]+$/.test(a[i]) && !/^[0-9]/.test(a[i])) key = a[i];
      continue;
    }
    const colour = /^#[0-9a-f]{6}$/;
    if (colour.test(a[i]) && colour.test(b[i])) {
      // A picture's colour of |E|: a value on a step of the colour map may take its neighbour.
      for (let c = 1; c < 7; c += 2) {
        const d = parseInt(a[i].slice(c, c + 2), 16) - parseInt(b[i].slice(c, c + 2), 16);
        assert.ok(Math.abs(d) <= 2, `${what}: colour ${a[i]} for ${b[i]}`);
      }
      continue;
    }
    const x = Number(a[i]), y = Number(b[i]);
    assert.ok(Number.isFinite(x) && Number.isFinite(y), `${what}: '${a[i]}' for '${b[i]}'`);
    assert.equal(/e/.test(a[i]), /e/.test(b[i]), `${what}: ${key} written ${a[i]} for ${b[i]}`);
    const off = Math.abs(x - y);
    const ok = key.includes('error') ? off <= 1e-9 : off <= tol * Math.max(Math.abs(x), Math.abs(y));
    assert.ok(ok, `${what}: ${key} ${a[i]} for ${b[i]}`);
  }
}

const board = ['--er', '4.4', '--h', '1.6mm', '--t', '35um'];
const inner = ['--er', '4.4', '--h', '0.5mm', '--t', '35um'];
const lineCases = [
  ['microstrip', '--line', 'microstrip', ...board, '--w', '3mm', '--tand', '0.02', '--rho', '1.7e-8ohm*m'],
  ['coupled microstrip', '--line', 'coupled-microstrip', ...board, '--w', '0.3mm', '--s', '0.2mm', '--tand', '0.02'],
  ['stripline', '--line', 'stripline', ...inner, '--w', '0.3mm'],
  ['coupled stripline', '--line', 'coupled-stripline', ...inner, '--w', '0.3mm', '--s', '0.2mm'],
  ['broadside stripline', '--line', 'broadside-stripline', ...inner, '--w', '0.3mm', '--layer-gap', '0.2mm'],
  ['cpw', '--line', 'cpw', ...board, '--w', '1mm', '--g', '0.2mm'],
  ['gcpw', '--line', 'gcpw', ...board, '--w', '1mm', '--g', '0.2mm', '--ground-w', '2mm'],
];

let M;
before(async () => {
  M = await api.loadModule();
  await api.ready();
});

function both(words, outputs = words.filter((w) => w.startsWith('/out/'))) {
  return [api.runWords(M, words, outputs), native(words)];
}

describe('the closed forms give the command line rows', () => {
  for (const [name, ...line] of lineCases) {
    it(name, () => {
      for (const words of [
        ['analyze', ...line, '--f', '1GHz:10GHz:4', '--format', 'json'],
        ['analyze', ...line, '--f', '2.4GHz', '--len', '10cm'],
      ]) {
        const [w, n] = both(words);
        assert.equal(w.status, n.status);
        assert.equal(w.stderr, n.stderr);
        assertNear(Buffer.from(w.stdout).toString(), n.stdout.toString(), name, closedTol);
      }
    });
  }
  it('synthesis, the classic model, a sweep in CSV', () => {
    for (const words of [
      ['synthesize', '--line', 'microstrip', ...board, '--z0', '50', '--f', '1GHz', '--format', 'json'],
      ['synthesize', '--line', 'coupled-microstrip', ...board, '--zdiff', '90,100', '--s', '0.2mm', '--format', 'csv'],
      ['analyze', '--line', 'microstrip', '--model', 'classic', '--er', '4.4', '--h', '1.6mm', '--w', '3mm'],
      ['analyze', '--line', 'microstrip', ...board, '--w', '0.1mm:5mm:40', '--f', '1GHz:10GHz:5', '--format', 'csv', '--units', 'mil'],
    ]) {
      const [w, n] = both(words);
      assert.equal(w.status, n.status);
      assert.equal(w.stderr, n.stderr);
      assertNear(Buffer.from(w.stdout).toString(), n.stdout.toString(), words[0], closedTol);
    }
  });
});

describe('messages and statuses are the command line ones', () => {
  for (const words of [
    ['analyze', '--line', 'microstrip', '--er', '4.4', '--h', '1.6', '--w', '3mm'],
    ['analyze', '--line', 'microstrip', '--er', '4.4', '--hh', '1.6mm', '--w', '3mm'],
    ['analyze', '--line', 'microstripp', '--er', '4.4', '--h', '1.6mm', '--w', '3mm'],
    ['synthesize', '--line', 'microstrip', ...board, '--z0', '5000'],
    ['analyze', '--line', 'microstrip', ...board, '--w', '3mm', '--picture', '/out/p.svg'],
    ['sparams', '--line', 'microstrip', ...board, '--w', '3mm', '--f', '1GHz'],
    ['--version'],
  ]) {
    it(words.join(' '), () => {
      const [w, n] = both(words);
      assert.equal(w.status, n.status);
      assert.equal(w.stderr, n.stderr);
      assert.equal(Buffer.from(w.stdout).toString(), n.stdout.toString());
    });
  }
});

describe('files are the command line bytes', () => {
  // Compared as numbers (see assertNear), the texts exactly.
  const cases = [
    ['a Touchstone two-port', ['sparams', '--line', 'microstrip', ...board, '--w', '3mm', '--tand', '0.02', '--len', '10cm', '--f', '1GHz:20GHz:50', '--output', '/out/a.s2p'], closedTol],
    ['a mixed-mode four-port, its plot and Smith chart', ['sparams', '--line', 'coupled-microstrip', ...board, '--w', '0.3mm', '--s', '0.2mm', '--len', '10cm', '--f', '1GHz:20GHz:20', '--mixed-mode', '--output', '/out/a.s4p', '--plot', '/out/p.svg', '--smith', '/out/s.svg'], closedTol],
    ['a sweep plot', ['analyze', '--line', 'microstrip', ...board, '--w', '0.1mm:5mm:30', '--format', 'csv', '--plot', '/out/p.svg', '--output', '/out/a.csv'], closedTol],
    ['a field picture', ['analyze', '--line', 'coupled-microstrip', ...board, '--w', '0.3mm', '--s', '0.2mm', '--solver', 'field', '--mask-t', '20um', '--picture', '/out/p.svg', '--output', '/out/a.json', '--format', 'json'], fieldTol],
  ];
  for (const [name, words, tol] of cases) {
    it(name, () => {
      const [w, n] = both(words);
      assert.equal(w.status, n.status);
      assert.equal(w.stderr, n.stderr);
      for (const path of Object.keys(n.files)) {
        assert.ok(w.files[path], `${path} not written`);
        const got = Buffer.from(w.files[path]).toString(), want = n.files[path].toString();
        assertNear(got, want, path, tol);
      }
      assert.deepEqual(Object.keys(w.files).sort(), Object.keys(n.files).sort());
    });
  }
});

describe('the field solver gives the command line numbers', () => {
  for (const [name, ...line] of lineCases) {
    it(name, () => {
      const words = ['analyze', ...line, '--solver', 'field', '--f', '1GHz', '--format', 'json'];
      const [w, n] = both(words);
      assert.equal(w.status, n.status);
      assert.equal(w.stderr, n.stderr);
      assertNear(Buffer.from(w.stdout).toString(), n.stdout.toString(), name, fieldTol);
    });
  }
  it('a sweep asked for on four threads runs on the one the module has', () => {
    // The module can start no thread: the row stream and the fill run on the caller's.
    const words = ['analyze', '--line', 'microstrip', ...board, '--w', '2mm,3mm', '--f', '1GHz,2GHz', '--solver', 'field', '--threads', '4', '--format', 'json'];
    const [w, n] = both(words);
    assert.equal(w.status, 0);
    assert.equal(w.stderr, n.stderr);
    assertNear(Buffer.from(w.stdout).toString(), n.stdout.toString(), 'threads', fieldTol);
  });
  it('a synthesis under solder mask', () => {
    const words = ['synthesize', '--line', 'microstrip', ...board, '--z0', '50', '--solver', 'field', '--mask-t', '20um', '--format', 'json'];
    const [w, n] = both(words);
    assert.equal(w.status, n.status);
    assertNear(Buffer.from(w.stdout).toString(), n.stdout.toString(), 'synthesis', fieldTol);
  });
});

describe('mline.js', () => {
  it('turns inputs into the command line words: units, SI numbers, lists, flags', async () => {
    const typed = await api.analyze({line: 'microstrip', er: 4.4, h: '1.6mm', w: ['2mm', '3mm'], t: '35um', f: '1GHz'});
    const si = await api.analyze({line: 'microstrip', er: 4.4, h: 0.0016, w: [0.002, 0.003], t: 35e-6, f: 1e9});
    const cli = native(['analyze', '--line', 'microstrip', '--er', '4.4', '--h', '1.6mm', '--w', '2mm,3mm', '--t', '35um', '--f', '1GHz', '--format', 'json']);
    const rows = cli.stdout.toString().trim().split('\n').map((l) => JSON.parse(l));
    assert.deepEqual(typed.rows, si.rows);
    assertNear(JSON.stringify(typed.rows), JSON.stringify(rows), 'rows', closedTol);
    const pair = await api.sparams({line: 'coupled-microstrip', er: 4.4, h: '1.6mm', w: '0.3mm', s: '0.2mm', t: '35um', len: '5cm', f: '1GHz,2GHz', mixed_mode: true});
    assert.equal(pair.ports, 4);
    assert.equal(pair.rows.length, 2);
    assert.equal(pair.rows[1].f_hz, 2e9);
  });
  it('rejects with the command line message, status and input', async () => {
    await assert.rejects(api.analyze({line: 'microstrip', er: 4.4, h: '1.6', w: '3mm'}),
      {message: '--h 1.6: a length needs a unit, for example 1.6mm', status: 2, input: 'h'});
  });
  it('gives files with their names and the command line bytes', async () => {
    const inputs = {line: 'microstrip', er: 4.4, h: '1.6mm', w: '3mm', t: '35um', len: '10cm', f: '1GHz:2GHz:3'};
    const f = await api.file('sparams', inputs, 'touchstone');
    assert.equal(f.name, 'mline.s2p');
    const n = native(['sparams', '--line', 'microstrip', '--er', '4.4', '--h', '1.6mm', '--w', '3mm', '--t', '35um', '--len', '10cm', '--f', '1GHz:2GHz:3']);
    assertNear(Buffer.from(f.bytes).toString(), n.stdout.toString(), 'touchstone', closedTol);
    const csv = await api.file('analyze', {...inputs, len: undefined}, 'csv');
    assert.equal(csv.name, 'mline.csv');
    assert.match(Buffer.from(csv.bytes).toString(), /^er,h_m,w_m,t_m,f_hz/);
  });
});
