import { Problem } from './problem';
import type { Reply } from './router';

/** One HTTP answer as it goes on the wire; also what the replay store keeps. */
export interface Answer {
  status: number;
  headers: Record<string, string>;
  contentType?: string;
  body?: string | Buffer;
}

export function replyAnswer(reply: Reply): Answer {
  const status = reply.status ?? 200;
  const headers = reply.headers ?? {};
  if (status === 204) return { status, headers };
  if (reply.file)
    return { status, headers, contentType: reply.file.contentType, body: reply.file.bytes };
  const envelope: Record<string, unknown> = { ...reply.extra, data: reply.data ?? null };
  if (reply.meta) envelope.meta = reply.meta;
  return {
    status,
    headers,
    contentType: 'application/json; charset=utf-8',
    body: JSON.stringify(envelope),
  };
}

export function problemAnswer(problem: Problem): Answer {
  return {
    status: problem.status,
    headers: problem.headers,
    contentType: 'application/problem+json; charset=utf-8',
    body: JSON.stringify(problem.toBody()),
  };
}
