import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { organisations, personas } from '../seed/personas';
import { tillProducts } from '../seed/scenarios/kiosk-shop';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
let owner: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
});

const JPEG = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.alloc(300, 7)]);
const MP4 = Buffer.concat([
  Buffer.from([0, 0, 0, 0x18]),
  Buffer.from('ftypisom'),
  Buffer.alloc(200, 1),
]);

async function post(fields: Record<string, string>, file = JPEG, poster?: Buffer) {
  const form = new FormData();
  form.append('file', new Blob([new Uint8Array(file)]), 'status');
  for (const [name, value] of Object.entries(fields)) form.append(name, value);
  if (poster) form.append('poster', new Blob([new Uint8Array(poster)]), 'poster.jpg');
  const response = await fetch(`${h.base}/kiosk/status`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${owner}` },
    body: form,
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : undefined };
}

describe('counter status posts', () => {
  it('lists the seeded post with its product and the default limits', async () => {
    const list = (await h.call('GET', '/kiosk/status', { token: owner })).body.data;
    expect(list).toMatchObject({ maxLive: 10, maxVideoSeconds: 10, maxPerProduct: 2, ttlDays: 7 });
    expect(list.items).toContainEqual(
      expect.objectContaining({ caption: 'Fresh milk in before 7 every morning.', state: 'live' }),
    );
  });

  it('posts a picture that the outlet’s customer feed serves, and takes it down', async () => {
    const answer = await post({ subjectId: tillProducts.sugar, caption: 'Fresh stock' });
    expect(answer.status).toBe(201);
    const mine = answer.body.data.items.find(
      (p: { caption: string }) => p.caption === 'Fresh stock',
    );
    expect(mine).toMatchObject({ kind: 'image', item: { name: 'Sugar 1kg', price: 150 } });

    const consumer = (await h.login(personas.consumer)).tokens.accessToken;
    const feed = await h.call('GET', `/kiosks/${organisations.aminasDuka.id}/status`, {
      token: consumer,
    });
    const seen = feed.body.data.items.find((p: { id: string }) => p.id === mine.id);
    expect(seen.item).toMatchObject({ name: 'Sugar 1kg', cta: 'buy' });

    expect((await h.call('DELETE', `/kiosk/status/${mine.id}`, { token: owner })).status).toBe(204);
  });

  it('keeps a clip with its poster, and refuses one over the limit and a third post of a product', async () => {
    const clip = await post({ subjectId: tillProducts.bread, durationMs: '10400' }, MP4, JPEG);
    expect(clip.body.data.items[0]).toMatchObject({ kind: 'video', durationMs: 10400 });
    expect(clip.body.data.items[0].posterUrl).toMatch(/poster\.jpg$/);
    const long = await post({ subjectId: tillProducts.bread, durationMs: '10600' }, MP4);
    expect(long.status).toBe(422);
    await post({ subjectId: tillProducts.bread });
    const third = await post({ subjectId: tillProducts.bread });
    expect(third.status).toBe(409);
  });
});
