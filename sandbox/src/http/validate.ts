import { Problem } from './problem';

/** Same normalisation the client applies, so a number typed either way finds the same account. */
export function normalisePhone(value: string): string {
  const cleaned = value.replace(/[\s\-().]/g, '');
  if (cleaned.startsWith('+')) return cleaned;
  if (cleaned.startsWith('0') && cleaned.length === 10) return `+254${cleaned.slice(1)}`;
  if (cleaned.startsWith('254')) return `+${cleaned}`;
  return cleaned;
}

/** Amounts in KES arrive as numbers or numeric texts. */
export function amountOf(value: unknown): number | undefined {
  const n =
    typeof value === 'number'
      ? value
      : typeof value === 'string' && value.trim() !== ''
        ? Number(value)
        : NaN;
  return Number.isFinite(n) ? n : undefined;
}

/** A whole number given as a number or a numeric text; undefined otherwise. */
export function wholeNumberOf(value: unknown): number | undefined {
  const n = amountOf(value);
  return n !== undefined && Number.isInteger(n) ? n : undefined;
}

const INTERNATIONAL_PHONE = /^\+[1-9]\d{7,14}$/;
const PIN = /^\d{4,6}$/;

interface TextRule {
  /** Shown when the member is missing or blank. */
  missing: string;
  max?: number;
  tooLong?: string;
}

/**
 * Reads a JSON request body member by member and collects every validation message,
 * so one 422 answer lists them all.
 */
export class BodyReader {
  private readonly body: Record<string, unknown>;
  private readonly errors: string[] = [];

  constructor(body: unknown) {
    if (body === undefined || body === null) {
      this.body = {};
    } else if (typeof body === 'object' && !Array.isArray(body)) {
      this.body = body as Record<string, unknown>;
    } else {
      throw Problem.badRequest('The request body must be a JSON object.');
    }
  }

  has(name: string): boolean {
    return Object.hasOwn(this.body, name);
  }

  raw(name: string): unknown {
    return this.body[name];
  }

  fail(message: string): void {
    this.errors.push(message);
  }

  /** A required text, trimmed; empty text when missing (after noting the error). */
  text(name: string, rule: TextRule): string {
    const value = this.body[name];
    if (typeof value !== 'string' || value.trim() === '') {
      this.errors.push(rule.missing);
      return '';
    }
    const trimmed = value.trim();
    if (rule.max !== undefined && trimmed.length > rule.max) {
      this.errors.push(rule.tooLong ?? `${name} is too long.`);
    }
    return trimmed;
  }

  /** An optional text, trimmed; undefined when missing, null or blank. */
  optionalText(name: string, max: number, tooLong: string): string | undefined {
    const value = this.body[name];
    if (value === undefined || value === null) return undefined;
    if (typeof value !== 'string') {
      this.errors.push(tooLong);
      return undefined;
    }
    const trimmed = value.trim();
    if (trimmed === '') return undefined;
    if (trimmed.length > max) this.errors.push(tooLong);
    return trimmed;
  }

  phone(name = 'phone'): string {
    const value = this.body[name];
    if (typeof value !== 'string' || value.trim() === '') {
      this.errors.push('Enter your phone number.');
      return '';
    }
    const phone = normalisePhone(value);
    if (!INTERNATIONAL_PHONE.test(phone)) {
      this.errors.push('Enter a valid phone number, for example +254712345678.');
    }
    return phone;
  }

  /** A PIN of 4 to 6 digits; `label` names the field in the messages. */
  pin(name: string, label: string): string {
    const value = this.body[name];
    if (typeof value !== 'string' || value === '') {
      this.errors.push(`Enter your ${label}.`);
      return '';
    }
    if (!PIN.test(value)) this.errors.push(`Your ${label} must be 4 to 6 digits.`);
    return value;
  }

  /** A whole number from `low` to `high`; notes `message` and gives `low` when it is not. */
  wholeIn(name: string, low: number, high: number, message: string): number {
    const n = wholeNumberOf(this.body[name]);
    if (n === undefined || n < low || n > high) {
      this.errors.push(message);
      return low;
    }
    return n;
  }

  /** Throws one 422 problem when anything was wrong. */
  done(): void {
    if (this.errors.length > 0) throw Problem.validation(this.errors);
  }
}

export interface PageRequest {
  page: number;
  perPage: number;
}

/** Page and page size from `page` and `perPage` (or `limit`), within sane bounds. */
export function pageRequest(query: URLSearchParams, defaultPerPage = 20): PageRequest {
  const page = Number.parseInt(query.get('page') ?? '1', 10);
  const perPage = Number.parseInt(query.get('perPage') ?? query.get('limit') ?? '', 10);
  return {
    page: Number.isFinite(page) && page > 0 ? page : 1,
    perPage: Number.isFinite(perPage) && perPage > 0 ? Math.min(perPage, 200) : defaultPerPage,
  };
}
