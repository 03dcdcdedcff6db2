// Failures travel as thrown `Problem`s; the one error handler turns them into problem details.

export interface ProblemBody {
  type: string;
  title: string;
  status: number;
  detail?: string;
  errors?: string[];
  [member: string]: unknown;
}

export const STATUS_TITLES: Record<number, string> = {
  400: 'Bad Request',
  401: 'Unauthorized',
  403: 'Forbidden',
  404: 'Not Found',
  405: 'Method Not Allowed',
  409: 'Conflict',
  410: 'Gone',
  413: 'Content Too Large',
  415: 'Unsupported Media Type',
  422: 'Unprocessable Content',
  429: 'Too Many Requests',
  500: 'Internal Server Error',
  503: 'Service Unavailable',
};

const TYPE_SLUGS: Record<number, string> = {
  400: 'bad-request',
  401: 'unauthorized',
  403: 'forbidden',
  404: 'not-found',
  405: 'method-not-allowed',
  409: 'conflict',
  410: 'gone',
  413: 'too-large',
  415: 'unsupported-media-type',
  422: 'validation',
  429: 'too-many-requests',
  500: 'internal',
  503: 'unavailable',
};

export function problemType(status: number): string {
  return `urn:tawindo:problem:${TYPE_SLUGS[status] ?? 'error'}`;
}

export interface ProblemOptions {
  title?: string;
  errors?: string[];
  /** Extra members passed through to the client, e.g. `retryAfter`. */
  extra?: Record<string, unknown>;
  headers?: Record<string, string>;
}

export class Problem extends Error {
  override readonly name = 'Problem';
  readonly status: number;
  readonly detail: string | undefined;
  readonly title: string;
  readonly errors: string[] | undefined;
  readonly extra: Record<string, unknown>;
  readonly headers: Record<string, string>;

  constructor(status: number, detail?: string, options: ProblemOptions = {}) {
    super(detail ?? options.title ?? STATUS_TITLES[status] ?? `HTTP ${status}`);
    this.status = status;
    this.detail = detail;
    this.title = options.title ?? STATUS_TITLES[status] ?? 'Error';
    this.errors = options.errors;
    this.extra = options.extra ?? {};
    this.headers = options.headers ?? {};
  }

  toBody(): ProblemBody {
    const body: ProblemBody = {
      ...this.extra,
      type: problemType(this.status),
      title: this.title,
      status: this.status,
    };
    if (this.detail !== undefined) body.detail = this.detail;
    if (this.errors && this.errors.length > 0) body.errors = this.errors;
    return body;
  }

  static badRequest(detail: string): Problem {
    return new Problem(400, detail);
  }

  static unauthorized(detail: string): Problem {
    return new Problem(401, detail);
  }

  static forbidden(detail: string): Problem {
    return new Problem(403, detail);
  }

  static notFound(detail: string): Problem {
    return new Problem(404, detail);
  }

  static conflict(detail: string): Problem {
    return new Problem(409, detail);
  }

  /** 422 with every validation message, most important first; the first is also the detail. */
  static validation(errors: string[]): Problem {
    return new Problem(422, errors[0], { title: 'Validation failed', errors });
  }

  static tooManyRequests(detail: string, retryAfterSeconds: number): Problem {
    const seconds = Math.max(1, Math.ceil(retryAfterSeconds));
    return new Problem(429, detail, {
      extra: { retryAfter: seconds },
      headers: { 'Retry-After': String(seconds) },
    });
  }
}
