// What every browser test shares: the built page served by python3 -m http.server on a free
// loopback port, Debian's Chromium driven by playwright-core (never a downloaded browser) with
// a fresh profile, every request the page makes recorded (and any outside its own origin
// refused), and the native mline for the expected values.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync, readFileSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, delimiter, resolve } from 'node:path';
import { chromium } from 'playwright-core';

// The folder of static files that scripts/build-web makes, the native program, and where the
// run's screenshot and failure pictures go.
export const webDir = resolve(process.env.MLINE_WEB_DIR ?? 'build/web');
export const mlineProgram = process.env.MLINE ?? 'mline';
export const artifactsDir = resolve(process.env.MLINE_WEB_ARTIFACTS ?? join(tmpdir(), 'mline-web'));

export function chromiumPath() {
  if (process.env.MLINE_CHROMIUM) return process.env.MLINE_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(dir, name);
      if (dir && existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no chromium on PATH (set MLINE_CHROMIUM to the browser)');
}

// The launch flags: no GPU, no QUIC, and nothing the browser would fetch on its own.
// playwright-core adds --no-sandbox itself where the sandbox cannot run (as root).
export const chromiumFlags = [
  '--headless',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// python3 -m http.server on port 0 binds a free port and prints it.
export function startServer(dir = webDir) {
  return new Promise((resolvePromise, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
      '--directory', dir], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const timer = setTimeout(() => {
      server.kill();
      reject(new Error(`the static server did not start: ${out}`));
    }, 15000);
    const onData = (chunk) => {
      out += chunk;
      const m = /port (\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        server.stdout.off('data', onData);
        server.stdout.resume();
        server.stderr.resume();
        resolvePromise({
          origin: `http://127.0.0.1:${m[1]}`,
          close: () => new Promise((done) => {
            if (server.exitCode !== null) return done();
            server.once('exit', done);
            server.kill();
          }),
        });
      }
    };
    server.stdout.setEncoding('utf8');
    server.stdout.on('data', onData);
    server.on('error', (e) => { clearTimeout(timer); reject(e); });
  });
}

// A browser with a fresh profile on the served page. `requests` holds every URL asked for;
// `foreign` those outside the page's origin, which are aborted so that nothing leaves the
// machine. Downloads are accepted.
export async function openBrowser(origin, { viewport = { width: 1280, height: 900 } } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'mline-web-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
    headless: true,
    args: chromiumFlags,
    viewport,
    acceptDownloads: true,
  });
  const requests = [];
  const foreign = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    requests.push(url);
    if (sameOrigin(url, origin)) return route.continue();
    foreign.push(url);
    return route.abort();
  });
  const consoleErrors = [];
  const page = context.pages()[0] ?? await context.newPage();
  page.on('pageerror', (e) => consoleErrors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') consoleErrors.push(m.text()); });
  return {
    context, page, requests, foreign, consoleErrors,
    close: async () => {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

export function sameOrigin(url, origin) {
  if (url.startsWith('data:')) return true; // no request leaves the page
  try {
    return new URL(url).origin === origin; // blob: URLs carry their creator's origin
  } catch {
    return false;
  }
}

// The whole fixture of one test file: server, browser and page, with its teardown.
// MLINE_WEB_ORIGIN names a page already served elsewhere (for a developer's own server).
export async function openPage(query = '', options = {}) {
  const server = process.env.MLINE_WEB_ORIGIN
    ? { origin: process.env.MLINE_WEB_ORIGIN, close: async () => {} }
    : await startServer();
  const browser = await openBrowser(server.origin, options);
  await browser.page.goto(`${server.origin}/index.html${query}`);
  await browser.page.waitForFunction(() => document.body.dataset.engine === 'ready' ||
    document.body.dataset.engine === 'failed', null, { timeout: 60000 });
  const engine = await browser.page.evaluate(() => document.body.dataset.engine);
  if (engine !== 'ready') {
    const why = await browser.page.textContent('#engine-status');
    await browser.close();
    await server.close();
    throw new Error(`the page's engine did not load: ${why}`);
  }
  return {
    ...browser, origin: server.origin,
    close: async () => { await browser.close(); await server.close(); },
  };
}

// The CLI's option for one of the page's inputs, and its command line.
export function cliArgs(command, inputs) {
  const args = [command];
  for (const [name, value] of Object.entries(inputs)) {
    if (value === undefined || value === '') continue;
    args.push('--' + name.replaceAll('_', '-'), String(value));
  }
  return args;
}

// Runs the native mline; its standard output as text (status 0), or throws with its message.
export function runMline(args, { encoding = 'utf8' } = {}) {
  return execFileSync(mlineProgram, args, { encoding, stdio: ['ignore', 'pipe', 'pipe'] });
}

// The CLI's JSON rows for inputs.
// A run whose point fails (status 1) writes its row with its error, and those rows count too.
export function cliRows(command, inputs) {
  let out;
  try {
    out = runMline([...cliArgs(command, inputs), '--format', 'json']);
  } catch (e) {
    if (e.status !== 1 || !e.stdout) throw e;
    out = String(e.stdout);
  }
  return out.split('\n').filter((l) => l).map((l) => JSON.parse(l));
}

// The CLI's status and standard error for inputs it refuses.
export function cliFailure(command, inputs) {
  try {
    runMline(cliArgs(command, inputs));
  } catch (e) {
    return { status: e.status, stderr: String(e.stderr) };
  }
  throw new Error(`mline ${cliArgs(command, inputs).join(' ')} did not fail`);
}

// A file the CLI writes, as bytes: args hold the placeholder OUT where its name goes.
export function cliFile(args, name) {
  const dir = mkdtempSync(join(tmpdir(), 'mline-web-cli-'));
  const path = join(dir, name);
  try {
    runMline(args.map((a) => (a === 'OUT' ? path : a)));
    return readFileSync(path);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

export function artifact(name) {
  mkdirSync(artifactsDir, { recursive: true });
  return join(artifactsDir, name);
}

// Relative difference of two numbers, 0 when both are 0.
export function relativeDifference(a, b) {
  if (a === b) return 0;
  return Math.abs(a - b) / Math.max(Math.abs(a), Math.abs(b));
}
