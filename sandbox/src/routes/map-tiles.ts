import { deflateSync } from 'node:zlib';
import { Problem } from '../http/problem';
import type { Area } from '../http/router';

// Stand-in map tiles: a plain land colour, a grid and the tile's own z/x/y, drawn here so maps
// work in tests and demos without the internet. Any OpenStreetMap-style client can use them.

const SIZE = 256;
const LAND: Rgb = [232, 238, 223];
const GRID: Rgb = [214, 222, 204];
const EDGE: Rgb = [160, 170, 150];
const INK: Rgb = [70, 82, 64];
type Rgb = [number, number, number];

// 3 × 5 digits and the slash, one row of three bits per line.
const GLYPHS: Record<string, number[]> = {
  '0': [7, 5, 5, 5, 7],
  '1': [2, 6, 2, 2, 7],
  '2': [7, 1, 7, 4, 7],
  '3': [7, 1, 7, 1, 7],
  '4': [5, 5, 7, 1, 1],
  '5': [7, 4, 7, 1, 7],
  '6': [7, 4, 7, 5, 7],
  '7': [7, 1, 1, 1, 1],
  '8': [7, 5, 7, 5, 7],
  '9': [7, 5, 7, 1, 7],
  '/': [1, 1, 2, 4, 4],
};

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes: Buffer): number {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}

/** A 256 × 256 RGB PNG of land, a 32-pixel grid, a darker edge and the label in the corner. */
export function drawTile(label: string): Buffer {
  const stride = 1 + SIZE * 3;
  const raw = Buffer.alloc(stride * SIZE);
  const paint = (x: number, y: number, [r, g, b]: Rgb) => {
    if (x < 0 || y < 0 || x >= SIZE || y >= SIZE) return;
    const at = y * stride + 1 + x * 3;
    raw[at] = r;
    raw[at + 1] = g;
    raw[at + 2] = b;
  };
  for (let y = 0; y < SIZE; y++) {
    for (let x = 0; x < SIZE; x++) {
      const edge = x === 0 || y === 0;
      paint(x, y, edge ? EDGE : x % 32 === 0 || y % 32 === 0 ? GRID : LAND);
    }
  }
  const scale = 4;
  let left = 8;
  for (const char of label) {
    const rows = GLYPHS[char];
    if (!rows) continue;
    rows.forEach((bits, row) => {
      for (let col = 0; col < 3; col++) {
        if (!(bits & (4 >> col))) continue;
        for (let dy = 0; dy < scale; dy++)
          for (let dx = 0; dx < scale; dx++)
            paint(left + col * scale + dx, 8 + row * scale + dy, INK);
      }
    });
    left += 4 * scale;
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(SIZE, 0);
  header.writeUInt32BE(SIZE, 4);
  header[8] = 8; // bits per channel
  header[9] = 2; // RGB
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const drawn = new Map<string, Buffer>();
const KEPT_TILES = 512;

function tile(label: string): Buffer {
  let bytes = drawn.get(label);
  if (!bytes) {
    bytes = drawTile(label);
    if (drawn.size >= KEPT_TILES) drawn.delete(drawn.keys().next().value as string);
    drawn.set(label, bytes);
  }
  return bytes;
}

const MAX_TILE_ZOOM = 19;

export const mapTilesArea: Area = {
  name: 'tiles',
  routes: [
    {
      method: 'GET',
      path: '/tiles/:z/:x/:file',
      access: 'public',
      summary: 'A generated 256-pixel map tile at /tiles/{z}/{x}/{y}.png.',
      answers: { 200: 'image/png', 404: 'no such tile' },
      handle(ctx) {
        const z = Number(ctx.params.z);
        const x = Number(ctx.params.x);
        const name = /^(\d{1,7})\.png$/.exec(ctx.params.file);
        const y = name ? Number(name[1]) : NaN;
        const count = 2 ** z;
        const valid =
          /^\d{1,2}$/.test(ctx.params.z) &&
          /^\d{1,7}$/.test(ctx.params.x) &&
          z <= MAX_TILE_ZOOM &&
          x < count &&
          y < count;
        if (!valid) throw Problem.notFound('There is no such map tile.');
        return {
          headers: { 'Cache-Control': 'public, max-age=86400' },
          file: { contentType: 'image/png', bytes: tile(`${z}/${x}/${y}`) },
        };
      },
    },
  ],
};
