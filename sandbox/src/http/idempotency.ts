import type { Db } from '../db/database';
import type { Answer } from './answer';
import { Problem } from './problem';

const KEY_PATTERN = /^[\x21-\x7e]{1,255}$/;
const KEEP_MS = 24 * 60 * 60 * 1000;

/**
 * Only applied writes are replayed. A refusal is checked afresh on the next try with the
 * same key: a held counter sale keeps its key when a person chooses "Try again" after
 * fixing the cause, and must not get the old refusal back.
 */
function worthKeeping(status: number): boolean {
  return status >= 200 && status < 300;
}

export interface ReplayResult {
  answer: Answer;
  replayed: boolean;
}

/**
 * The one replay mechanism for writes that carry an Idempotency-Key. The first request
 * with a key runs; repeats from the same caller get its stored answer. A repeat that
 * arrives while the first is still running waits for it instead of running again.
 */
export class IdempotencyStore {
  private readonly running = new Map<string, Promise<Answer>>();

  constructor(
    private readonly db: Db,
    private readonly now: () => number,
  ) {
    // A row left running by a stopped process has no answer to give; let the key be used again.
    db.prepare("DELETE FROM idempotency_keys WHERE state = 'running'").run();
  }

  async run(
    scope: string,
    key: string,
    fingerprint: string,
    execute: () => Promise<Answer>,
  ): Promise<ReplayResult> {
    if (!KEY_PATTERN.test(key)) {
      throw Problem.badRequest('The Idempotency-Key header must be 1 to 255 visible characters.');
    }
    const id = `${scope}\n${key}`;
    for (;;) {
      // Everything up to starting `execute` is synchronous, so no second request can slip in between.
      const row = this.db
        .prepare(
          'SELECT fingerprint, state, status, content_type, body, headers FROM idempotency_keys WHERE scope = ? AND key = ?',
        )
        .get(scope, key) as
        | {
            fingerprint: string;
            state: string;
            status: number;
            content_type: string | null;
            body: string | null;
            headers: string | null;
          }
        | undefined;
      if (row && row.fingerprint !== fingerprint) {
        throw new Problem(422, 'This Idempotency-Key was already used for a different request.', {
          errors: ['This Idempotency-Key was already used for a different request.'],
        });
      }
      const pending = this.running.get(id);
      if (pending) {
        await pending.catch(() => undefined);
        continue;
      }
      if (row?.state === 'done') {
        return {
          replayed: true,
          answer: {
            status: row.status,
            headers: row.headers ? (JSON.parse(row.headers) as Record<string, string>) : {},
            contentType: row.content_type ?? undefined,
            body: row.body ?? undefined,
          },
        };
      }
      return { replayed: false, answer: await this.start(scope, key, id, fingerprint, execute) };
    }
  }

  private start(
    scope: string,
    key: string,
    id: string,
    fingerprint: string,
    execute: () => Promise<Answer>,
  ): Promise<Answer> {
    const now = this.now();
    this.db.prepare('DELETE FROM idempotency_keys WHERE created_at < ?').run(now - KEEP_MS);
    this.db
      .prepare(
        "INSERT INTO idempotency_keys (scope, key, fingerprint, state, created_at) VALUES (?, ?, ?, 'running', ?)",
      )
      .run(scope, key, fingerprint, now);
    const settle = (answer: Answer | undefined) => {
      if (answer && worthKeeping(answer.status)) {
        this.db
          .prepare(
            "UPDATE idempotency_keys SET state = 'done', status = ?, content_type = ?, body = ?, headers = ? WHERE scope = ? AND key = ?",
          )
          .run(
            answer.status,
            answer.contentType ?? null,
            answer.body ?? null,
            JSON.stringify(answer.headers),
            scope,
            key,
          );
      } else {
        this.db.prepare('DELETE FROM idempotency_keys WHERE scope = ? AND key = ?').run(scope, key);
      }
    };
    const work = execute().then(
      (answer) => {
        settle(answer);
        return answer;
      },
      (error: unknown) => {
        settle(undefined);
        throw error;
      },
    );
    const tracked = work.finally(() => this.running.delete(id));
    this.running.set(id, tracked);
    return tracked;
  }
}
