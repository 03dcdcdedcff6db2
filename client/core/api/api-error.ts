/** The body of a failed API answer (problem details). Unknown members pass through untouched. */
export interface ProblemDetails {
  type: string;
  title: string;
  status: number;
  detail?: string;
  /** Validation messages, most important first. */
  errors?: string[];
  [member: string]: unknown;
}

/** The one error type of failed API calls. */
export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly status: number;
  readonly problem: ProblemDetails;

  constructor(status: number, problem: ProblemDetails) {
    super(messageOf(problem));
    this.status = status;
    this.problem = problem;
  }

  get validationErrors(): string[] {
    const errors: unknown = this.problem.errors;
    return Array.isArray(errors) ? errors.filter((e): e is string => typeof e === 'string') : [];
  }
}

function messageOf(problem: ProblemDetails): string {
  if (typeof problem.detail === 'string' && problem.detail !== '') return problem.detail;
  return typeof problem.title === 'string' ? problem.title : '';
}

/**
 * The text a view shows for a failure: the first validation error, else the API error's
 * message, else the view's own fallback (also for every failure that is not an API error).
 */
export function errorMessage(error: unknown, fallback = 'Something went wrong'): string {
  if (!(error instanceof ApiError)) return fallback;
  const first = error.validationErrors.find((e) => e.trim() !== '');
  if (first !== undefined) return first;
  return error.message.trim() !== '' ? error.message : fallback;
}

// HTTP/2 answers carry no reason phrase, so the standard one stands in for it.
const REASON_PHRASES: Record<number, string> = {
  400: 'Bad Request',
  401: 'Unauthorized',
  402: 'Payment Required',
  403: 'Forbidden',
  404: 'Not Found',
  405: 'Method Not Allowed',
  406: 'Not Acceptable',
  408: 'Request Timeout',
  409: 'Conflict',
  410: 'Gone',
  411: 'Length Required',
  412: 'Precondition Failed',
  413: 'Content Too Large',
  414: 'URI Too Long',
  415: 'Unsupported Media Type',
  422: 'Unprocessable Content',
  423: 'Locked',
  425: 'Too Early',
  428: 'Precondition Required',
  429: 'Too Many Requests',
  451: 'Unavailable For Legal Reasons',
  500: 'Internal Server Error',
  501: 'Not Implemented',
  502: 'Bad Gateway',
  503: 'Service Unavailable',
  504: 'Gateway Timeout',
};

export function reasonPhrase(status: number, statusText = ''): string {
  return statusText || REASON_PHRASES[status] || `HTTP ${status}`;
}

/** The problem of a failed answer: its JSON body when that is an object, else a plain one. */
export function problemFromBody(status: number, statusText: string, body: string): ProblemDetails {
  try {
    const parsed: unknown = JSON.parse(body);
    if (parsed !== null && typeof parsed === 'object' && !Array.isArray(parsed)) {
      return parsed as ProblemDetails;
    }
  } catch {
    // not JSON: fall through to the plain problem
  }
  return { type: 'about:blank', title: reasonPhrase(status, statusText), status };
}
