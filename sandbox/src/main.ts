import { parseArgs } from 'node:util';
import { createSandbox } from './app';

const USAGE = `Usage: tsx sandbox/src/main.ts [--port 8787] [--db .sandbox/sandbox.db | :memory:] [--reset] [--no-controls]

  --port         port on 127.0.0.1 (0 picks a free one); default 8787
  --db           SQLite file (its folder is created) or :memory:; default .sandbox/sandbox.db
  --reset        empty the database and seed the demo data afresh
  --no-controls  leave out the /v1/_sandbox test controls`;

async function main(): Promise<void> {
  const { values } = parseArgs({
    options: {
      port: { type: 'string', default: '8787' },
      db: { type: 'string', default: '.sandbox/sandbox.db' },
      reset: { type: 'boolean', default: false },
      'no-controls': { type: 'boolean', default: false },
      help: { type: 'boolean', short: 'h', default: false },
    },
    allowPositionals: false,
  });
  if (values.help) {
    console.log(USAGE);
    return;
  }
  const port = Number(values.port);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error(`--port must be a port number, not "${values.port}"\n\n${USAGE}`);
    process.exit(2);
  }
  const controls = !values['no-controls'];
  const sandbox = await createSandbox({ db: values.db, controls, reset: values.reset });
  const base = await sandbox.listen(port);
  console.log(
    `Tawindo sandbox listening on ${base} (database ${values.db}${controls ? ', test controls on' : ''})`,
  );

  const stop = () => {
    void sandbox.close().then(() => process.exit(0));
  };
  process.once('SIGINT', stop);
  process.once('SIGTERM', stop);
}

main().catch((error: unknown) => {
  console.error(error instanceof Error ? error.message : error);
  process.exit(1);
});
