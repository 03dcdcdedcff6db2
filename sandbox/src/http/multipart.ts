import { Problem } from './problem';
import type { RawBody } from './router';

export interface FormPart {
  name: string;
  /** The file name the sender gave; only ever informative. */
  filename?: string;
  contentType?: string;
  bytes: Buffer;
}

const HEADER_END = Buffer.from('\r\n\r\n');

function boundaryOf(contentType: string): string | undefined {
  if (!/^multipart\/form-data\s*;/i.test(contentType)) return undefined;
  const match = /;\s*boundary=(?:"([^"]+)"|([^\s;]+))/i.exec(contentType);
  const boundary = match?.[1] ?? match?.[2];
  return boundary && boundary.length <= 70 ? boundary : undefined;
}

function parseHeaders(text: string): { name?: string; filename?: string; contentType?: string } {
  const result: { name?: string; filename?: string; contentType?: string } = {};
  for (const line of text.split('\r\n')) {
    const colon = line.indexOf(':');
    if (colon < 0) continue;
    const header = line.slice(0, colon).trim().toLowerCase();
    const value = line.slice(colon + 1).trim();
    if (header === 'content-type') result.contentType = value.toLowerCase();
    if (header === 'content-disposition') {
      result.name = /;\s*name="([^"]*)"/i.exec(value)?.[1];
      result.filename = /;\s*filename="([^"]*)"/i.exec(value)?.[1];
    }
  }
  return result;
}

/** The parts of a multipart/form-data body; a body that is not one is refused with 400. */
export function parseMultipart(body: RawBody): FormPart[] {
  const boundary = boundaryOf(body.contentType);
  if (!boundary) throw new Problem(415, 'Send the file as multipart/form-data.');
  const delimiter = Buffer.from(`--${boundary}`);
  const { bytes } = body;
  const parts: FormPart[] = [];
  let at = bytes.indexOf(delimiter);
  if (at < 0) throw Problem.badRequest('The form holds no parts.');
  for (;;) {
    at += delimiter.length;
    // "--" after a delimiter closes the form.
    if (bytes[at] === 0x2d && bytes[at + 1] === 0x2d) break;
    if (bytes[at] !== 0x0d || bytes[at + 1] !== 0x0a) {
      throw Problem.badRequest('The form is malformed.');
    }
    const headerStart = at + 2;
    const headerEnd = bytes.indexOf(HEADER_END, headerStart);
    if (headerEnd < 0) throw Problem.badRequest('The form is malformed.');
    const next = bytes.indexOf(Buffer.concat([Buffer.from('\r\n'), delimiter]), headerEnd);
    if (next < 0) throw Problem.badRequest('The form ends before its closing boundary.');
    const headers = parseHeaders(bytes.subarray(headerStart, headerEnd).toString('utf8'));
    if (headers.name !== undefined) {
      parts.push({
        name: headers.name,
        filename: headers.filename,
        contentType: headers.contentType,
        bytes: bytes.subarray(headerEnd + HEADER_END.length, next),
      });
    }
    at = next + 2;
  }
  return parts;
}
