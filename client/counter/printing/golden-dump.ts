// The readable dump format of the receipt goldens: every command or printed line gets a comment
// line (starting with ";") saying what it is, followed by its bytes in hex, 16 to a line. Only
// the hex counts when a dump is read back; the comments are there for the person checking it.

const HEX_PER_LINE = 16;

function hex(bytes: readonly number[]): string {
  const rows: string[] = [];
  for (let i = 0; i < bytes.length; i += HEX_PER_LINE) {
    rows.push(
      bytes
        .slice(i, i + HEX_PER_LINE)
        .map((b) => b.toString(16).padStart(2, '0'))
        .join(' '),
    );
  }
  return rows.join('\n');
}

const SIZES: Record<number, string> = {
  0x00: 'normal size',
  0x10: 'double height',
  0x30: 'double height and width',
};
const ALIGNMENTS: Record<number, string> = { 0: 'left', 1: 'centre', 2: 'right' };

interface Chunk {
  note: string;
  bytes: number[];
}

function commandAt(b: Uint8Array, i: number): Chunk | null {
  if (b[i] === 0x1b && b[i + 1] === 0x40)
    return { note: 'ESC @ reset', bytes: [...b.slice(i, i + 2)] };
  if (b[i] === 0x1b && b[i + 1] === 0x61 && i + 2 < b.length) {
    return {
      note: `ESC a ${b[i + 2]} align ${ALIGNMENTS[b[i + 2]] ?? '?'}`,
      bytes: [...b.slice(i, i + 3)],
    };
  }
  if (b[i] === 0x1b && b[i + 1] === 0x21 && i + 2 < b.length) {
    const mode = b[i + 2];
    return {
      note: `ESC ! 0x${mode.toString(16).padStart(2, '0')} ${SIZES[mode] ?? '?'}`,
      bytes: [...b.slice(i, i + 3)],
    };
  }
  if (b[i] === 0x1b && b[i + 1] === 0x70 && i + 4 < b.length) {
    return {
      note: `ESC p ${b[i + 2]} ${b[i + 3]} ${b[i + 4]} drawer pulse`,
      bytes: [...b.slice(i, i + 5)],
    };
  }
  if (b[i] === 0x1d && b[i + 1] === 0x56 && b[i + 2] === 0x42 && i + 3 < b.length) {
    return { note: `GS V 66 ${b[i + 3]} feed and partial cut`, bytes: [...b.slice(i, i + 4)] };
  }
  return null;
}

/** The annotated dump of a byte stream. */
export function dumpReceiptBytes(bytes: Uint8Array, title: string): string {
  const chunks: Chunk[] = [];
  let i = 0;
  while (i < bytes.length) {
    const command = commandAt(bytes, i);
    if (command) {
      chunks.push(command);
      i += command.bytes.length;
      continue;
    }
    if (bytes[i] === 0x1b || bytes[i] === 0x1d) {
      chunks.push({ note: 'unknown command byte', bytes: [bytes[i]] });
      i += 1;
      continue;
    }
    let end = i;
    while (
      end < bytes.length &&
      bytes[end] !== 0x0a &&
      bytes[end] !== 0x1b &&
      bytes[end] !== 0x1d
    ) {
      end += 1;
    }
    const withLf = end < bytes.length && bytes[end] === 0x0a;
    const text = [...bytes.slice(i, end)];
    const shown = String.fromCharCode(...text);
    chunks.push({
      note: `"${shown}"${withLf ? ' LF' : ''}  [${text.length}]`,
      bytes: withLf ? [...text, 0x0a] : text,
    });
    i = withLf ? end + 1 : end;
  }
  const body = chunks.map((c) => `; ${c.note}\n${hex(c.bytes)}`).join('\n');
  return `; ${title}\n; ${bytes.length} bytes\n${body}\n`;
}

/** The bytes of a dump: every hex pair outside the comment lines. */
export function readReceiptDump(dump: string): Uint8Array {
  const bytes: number[] = [];
  for (const line of dump.split('\n')) {
    const data = line.trim();
    if (data === '' || data.startsWith(';')) continue;
    for (const pair of data.split(/\s+/)) {
      if (!/^[0-9a-f]{2}$/i.test(pair)) throw new Error(`not a hex byte: ${pair}`);
      bytes.push(parseInt(pair, 16));
    }
  }
  return Uint8Array.from(bytes);
}
