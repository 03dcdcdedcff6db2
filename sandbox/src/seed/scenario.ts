import type { Db } from '../db/database';

/** A named set of seed data; scenarios run in order after every reset. */
export interface SeedScenario {
  name: string;
  description: string;
  seed(context: SeedContext): void | Promise<void>;
}

export interface SeedContext {
  db: Db;
  /** Milliseconds since the epoch, the sandbox clock. */
  now: number;
}
