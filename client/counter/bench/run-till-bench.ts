import { chromium } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import { createServer as createNetServer } from 'node:net';
import { fileURLToPath } from 'node:url';
import { mkdtempSync, rmSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { build, preview } from 'vite';
import { createSandbox } from '../../../sandbox/src/app';
import { personas } from '../../../sandbox/src/seed/personas';

// Till book benchmark: a supermarket's book (4,000 products, the most the till loads, each in
// five sizes: 20,000 lines) loaded from the sandbox, then both layouts' product search typed
// into one keystroke at a time, and codes scanned into the counter layout. In Chromium, or with
// --host in the desktop host's own web view (driven through WebKitWebDriver; needs a display,
// e.g. under xvfb-run; a program built with -DTAWINDO_ALLOW_AUTOMATION=ON). Prints figures;
// asserts nothing.
//   npx tsx client/counter/bench/run-till-bench.ts [--runs 20] [--variants 5] [--host host/build/tawindo-desktop]

const FRAME_MS = 16;
function option(name: string): string | undefined {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
}
const RUNS = Number(option('--runs') ?? 20);
const VARIANTS = Number(option('--variants') ?? 5);
const HOST = option('--host');

/** Calls one of the bench page's functions and answers its result. */
type Call = <T>(name: string, ...args: unknown[]) => Promise<T>;

/** The desktop host's web view through WebKitWebDriver: a session, a page, script calls. */
async function hostWebView(
  binary: string,
  url: string,
): Promise<{ call: Call; close: () => Promise<void> }> {
  const port = await freePort();
  const driver: ChildProcess = spawn('WebKitWebDriver', [`--port=${port}`], { stdio: 'ignore' });
  const base = `http://127.0.0.1:${port}`;
  const send = async (method: string, path: string, body?: unknown) => {
    const answer = await fetch(base + path, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = (await answer.json()) as { value: unknown };
    if (!answer.ok) throw new Error(`WebDriver ${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  };
  for (let i = 0; ; i += 1) {
    try {
      await send('GET', '/status');
      break;
    } catch (error) {
      if (i > 100) throw error;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
  const session = (
    (await send('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args: ['--automation'] },
        },
      },
    })) as { sessionId: string }
  ).sessionId;
  await send('POST', `/session/${session}/timeouts`, { script: 600000 });
  // The host lets its web view go to loopback pages (development servers), like this one.
  await send('POST', `/session/${session}/url`, { url });
  const call: Call = async <T>(name: string, ...args: unknown[]) => {
    const value = (await send('POST', `/session/${session}/execute/async`, {
      script:
        'const done = arguments[arguments.length - 1];' +
        // Some of the page's functions answer at once; a promise either way.
        'const wait = () => window.tillBench ? Promise.resolve()' +
        '.then(() => window.tillBench[arguments[0]](...arguments[1]))' +
        '.then((value) => done({ value }), (error) => done({ error: String(error) }))' +
        ' : setTimeout(wait, 50); wait();',
      args: [name, args],
    })) as { value?: T; error?: string };
    if (value.error !== undefined) throw new Error(`${name}: ${value.error}`);
    return value.value as T;
  };
  return {
    call,
    close: async () => {
      await send('DELETE', `/session/${session}`).catch(() => undefined);
      driver.kill();
    },
  };
}

function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createNetServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address() as { port: number };
      server.close(() => resolve(port));
    });
  });
}

/**
 * The machine's load average (1, 5 and 15 minutes) against its cores: figures taken while other
 * work runs are inflated, and their worst cases are as much the scheduler's as the till's.
 */
function load(): string {
  const [one, five, fifteen] = loadavg().map((value) => value.toFixed(2));
  return `load average ${one}, ${five}, ${fifteen} on ${cpus().length} cores`;
}

function stats(times: number[]) {
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const p95 = sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))];
  return { n: sorted.length, median, p95, worst: sorted[sorted.length - 1] };
}

function line(label: string, times: number[], budget?: number) {
  const s = stats(times);
  const over =
    budget === undefined ? '' : `, ${times.filter((t) => t > budget).length} over ${budget} ms`;
  console.log(
    `${label.padEnd(44)} median ${s.median.toFixed(2)} ms, p95 ${s.p95.toFixed(2)} ms, worst ${s.worst.toFixed(2)} ms (n=${s.n}${over})`,
  );
}

/** Typing a word and taking it back again, as a cashier does. */
function typing(word: string): string[] {
  const texts: string[] = [];
  for (let i = 1; i <= word.length; i += 1) texts.push(word.slice(0, i));
  for (let i = word.length - 1; i >= 0; i -= 1) texts.push(word.slice(0, i));
  return texts;
}

async function main() {
  const clientPort = await freePort();
  const clientOrigin = `http://127.0.0.1:${clientPort}`;
  const sandbox = await createSandbox({
    db: ':memory:',
    log: () => undefined,
    origins: [clientOrigin],
  });
  const apiBase = await sandbox.listen(0);
  const generated = await fetch(`${apiBase}/_sandbox/kiosk/generate-products`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ count: 4000, variants: VARIANTS }),
  });
  if (!generated.ok) throw new Error(`generating the shelf failed: ${generated.status}`);

  // A production build of the benchmark page, so React runs as it does in the program.
  process.env.TAWINDO_API_BASE_URL = apiBase;
  const configFile = fileURLToPath(new URL('../../vite.config.ts', import.meta.url));
  const outDir = mkdtempSync(join(tmpdir(), 'till-bench-'));
  await build({
    configFile,
    logLevel: 'error',
    build: {
      outDir,
      emptyOutDir: true,
      rollupOptions: { input: fileURLToPath(new URL('./till-bench.html', import.meta.url)) },
    },
  });
  const vite = await preview({
    configFile,
    logLevel: 'error',
    build: { outDir },
    preview: { port: clientPort, strictPort: true, host: '127.0.0.1' },
  });

  const url = `${clientOrigin}/counter/bench/till-bench.html`;
  let call: Call;
  let closeView: () => Promise<void>;
  if (HOST) {
    ({ call, close: closeView } = await hostWebView(HOST, url));
  } else {
    const browser = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      args: [
        '--no-sandbox',
        '--disable-gpu',
        '--js-flags=--expose-gc',
        '--enable-precise-memory-info',
      ],
    });
    const page = await browser.newPage({ viewport: { width: 1280, height: 860 } });
    await page.goto(url);
    await page.waitForFunction(() => 'tillBench' in window);
    call = <T>(name: string, ...args: unknown[]) =>
      page.evaluate(
        ([n, a]) =>
          (window.tillBench as unknown as Record<string, (...x: unknown[]) => unknown>)[
            n as string
          ](...(a as unknown[])),
        [name, args] as const,
      ) as Promise<T>;
    closeView = () => browser.close();
  }
  try {
    console.log(`Started at ${new Date().toISOString()}, ${load()}.`);
    const owner = personas.kioskOwner;
    await call('signIn', owner.phone, owner.pin);

    const loads: number[] = [];
    let book = { lines: 0, products: 0 };
    for (let i = 0; i < Math.max(3, Math.ceil(RUNS / 4)); i += 1) {
      const result = await call<{ ms: number; lines: number; products: number }>('loadBook');
      loads.push(result.ms);
      book = result;
    }
    const flattens = await call<number[]>('flattenRuns', Math.max(5, RUNS));
    const memory = await call<{ heapBytes: number | null; storedChars: number }>('memory');

    console.log(
      `${HOST ? 'Desktop host web view' : 'Chromium'}: ${book.lines.toLocaleString('en')} lines from ${book.products.toLocaleString('en')} products.`,
    );
    line('load and flatten from the sandbox (40 pages)', loads);
    line('flatten alone', flattens);
    console.log(
      `memory: the flattened book ${memory.heapBytes === null ? 'not measurable here' : `${(memory.heapBytes / 1048576).toFixed(1)} MB of heap`}; its stored copy ${(memory.storedChars / 1048576).toFixed(1)} M characters`,
    );

    const words = ['amani flour', 'dairy', 'zuri value pack 0399', 'gen-03999-xl', 'xyz'];
    let worst = 0;
    for (const layout of ['phone', 'counter'] as const) {
      const shown = await call<number>('mount', layout);
      const perKeystroke: number[] = [];
      const searchAlone: number[] = [];
      const layoutPart: number[] = [];
      const byText = new Map<string, number[]>();
      const each: Array<{ text: string; run: number; ms: number }> = [];
      for (let run = 0; run < RUNS; run += 1) {
        for (const word of words) {
          const texts = typing(word);
          const { total: times, layout: laidOut } = await call<{
            total: number[];
            layout: number[];
          }>('keystrokes', texts);
          layoutPart.push(...laidOut);
          searchAlone.push(...(await call<number[]>('searches', layout, texts)));
          perKeystroke.push(...times);
          texts.forEach((text, i) => {
            byText.set(text, [...(byText.get(text) ?? []), times[i]]);
            each.push({ text, run: run + 1, ms: times[i] });
          });
        }
      }
      console.log(`${layout} layout: ${shown} rows drawn at first (${load()})`);
      line(`  search keystroke: filter + render + layout`, perKeystroke, FRAME_MS);
      line(`  of which style and layout`, layoutPart);
      line(`  the filter alone (same texts, nothing drawn)`, searchAlone);
      const slowest = [...byText.entries()]
        .map(([text, times]) => [text, stats(times).median] as const)
        .sort((a, b) => b[1] - a[1])
        .slice(0, 3);
      console.log(
        `  slowest keystrokes by median: ${slowest.map(([t, m]) => `"${t}" ${m.toFixed(2)} ms`).join(', ')}`,
      );
      // The single slowest ones, with where they came: the same text fast in the other runs
      // points at the machine (a collection, another process), not at the till's work.
      const outliers = [...each].sort((a, b) => b.ms - a.ms).slice(0, 3);
      console.log(
        `  slowest single keystrokes: ${outliers.map((o) => `"${o.text}" (run ${o.run}) ${o.ms.toFixed(2)} ms, median of that text ${stats(byText.get(o.text)!).median.toFixed(2)} ms`).join('; ')}`,
      );
      worst = Math.max(worst, ...perKeystroke);
      if (layout === 'counter') {
        const scans = await call<number[]>('scans', Math.max(20, RUNS * 5), 20);
        line('  scan to the line in the cart (20 to a sale)', scans, FRAME_MS);
        worst = Math.max(worst, ...scans);
      }
    }
    console.log(`Finished at ${new Date().toISOString()}, ${load()}.`);
    console.log(
      worst <= FRAME_MS
        ? `Every keystroke and scan fit in one ${FRAME_MS} ms frame.`
        : `Target: every keystroke and scan within ${FRAME_MS} ms; the worst took ${worst.toFixed(2)} ms.`,
    );
  } finally {
    await closeView();
    await vite.close();
    await sandbox.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
