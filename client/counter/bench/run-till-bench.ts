import { chromium } from '@playwright/test';
import { createServer as createNetServer } from 'node:net';
import { fileURLToPath } from 'node:url';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { build, preview } from 'vite';
import { createSandbox } from '../../../sandbox/src/app';
import { personas } from '../../../sandbox/src/seed/personas';

// Till book benchmark: a 4,000-line book loaded from the sandbox into Chromium, then the phone
// till's product search typed into, one keystroke at a time. Prints figures; asserts nothing.
//   npx tsx client/counter/bench/run-till-bench.ts [--runs 20]

const FRAME_MS = 16;
const runsArg = process.argv.indexOf('--runs');
const RUNS = runsArg > 0 ? Number(process.argv[runsArg + 1]) : 20;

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
    body: JSON.stringify({ count: 4000 }),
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

  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 800, height: 900 } });
    await page.goto(`${clientOrigin}/counter/bench/till-bench.html`);
    await page.waitForFunction(() => 'tillBench' in window);
    const owner = personas.kioskOwner;
    await page.evaluate(
      ([phone, pin]) => window.tillBench.signIn(phone, pin),
      [owner.phone, owner.pin],
    );

    const loads: number[] = [];
    let lines = 0;
    for (let i = 0; i < Math.max(3, Math.ceil(RUNS / 4)); i += 1) {
      const result = await page.evaluate(() => window.tillBench.loadBook());
      loads.push(result.ms);
      lines = result.lines;
    }
    const flattens = await page.evaluate((runs) => window.tillBench.flattenRuns(runs), RUNS * 5);
    const shown = await page.evaluate(() => window.tillBench.mount());

    const words = ['amani flour', 'dairy', 'zuri value pack 0399', 'xyz'];
    const perKeystroke: number[] = [];
    const byText = new Map<string, number[]>();
    for (let run = 0; run < RUNS; run += 1) {
      for (const word of words) {
        const texts = typing(word);
        const times = await page.evaluate((t) => window.tillBench.keystrokes(t), texts);
        perKeystroke.push(...times);
        texts.forEach((text, i) => byText.set(text, [...(byText.get(text) ?? []), times[i]]));
      }
    }

    console.log(`Till book: ${lines} lines from 4,000 products; ${shown} rows drawn at first.`);
    line('load and flatten from the sandbox (40 pages)', loads);
    line('flatten alone', flattens);
    line('search keystroke: filter + render + layout', perKeystroke, FRAME_MS);
    const slowest = [...byText.entries()]
      .map(([text, times]) => [text, stats(times).median] as const)
      .sort((a, b) => b[1] - a[1])
      .slice(0, 3);
    console.log(
      `slowest keystrokes by median: ${slowest.map(([t, m]) => `"${t}" ${m.toFixed(2)} ms`).join(', ')}`,
    );
    const worst = Math.max(...perKeystroke);
    console.log(
      worst <= FRAME_MS
        ? `Every keystroke fit in one ${FRAME_MS} ms frame.`
        : `Target: every keystroke within ${FRAME_MS} ms; the worst took ${worst.toFixed(2)} ms.`,
    );
  } finally {
    await browser.close();
    await vite.close();
    await sandbox.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
