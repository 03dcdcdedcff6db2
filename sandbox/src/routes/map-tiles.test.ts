import { inflateSync } from 'node:zlib';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
beforeEach(async () => {
  h = await startHarness();
});
afterEach(() => h.close());

describe('map tiles', () => {
  it('serves a 256-pixel PNG for a tile inside the world', async () => {
    const answer = await fetch(`${h.base}/tiles/15/19735/16501.png`);
    expect(answer.status).toBe(200);
    expect(answer.headers.get('content-type')).toBe('image/png');
    const bytes = Buffer.from(await answer.arrayBuffer());
    expect(bytes.subarray(1, 4).toString('latin1')).toBe('PNG');
    expect([bytes.readUInt32BE(16), bytes.readUInt32BE(20)]).toEqual([256, 256]);
    // The image data inflates to 256 rows of a filter byte and 256 RGB pixels.
    const dataLength = bytes.readUInt32BE(33);
    expect(bytes.subarray(37, 41).toString('latin1')).toBe('IDAT');
    const raw = inflateSync(bytes.subarray(41, 41 + dataLength));
    expect(raw.length).toBe(256 * (1 + 256 * 3));
  });

  it.each([
    '/tiles/3/8/0.png',
    '/tiles/3/0/8.png',
    '/tiles/20/0/0.png',
    '/tiles/3/0/1.jpg',
    '/tiles/a/0/0.png',
  ])('refuses %s', async (path) => {
    expect((await fetch(`${h.base}${path}`)).status).toBe(404);
  });
});
