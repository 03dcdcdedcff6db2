import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { startHarness, type Harness } from '../test/harness';
import { AVATAR_MAX_BYTES } from './media';

let h: Harness;
let token: string;

beforeEach(async () => {
  h = await startHarness();
  token = (await h.login(personas.consumer)).tokens.accessToken;
});
afterEach(() => h.close());

const JPEG = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.alloc(600, 7)]);
const PNG = Buffer.concat([
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
  Buffer.alloc(100, 1),
]);

async function upload(bytes: Buffer, type = 'image/jpeg', bearer = token) {
  const form = new FormData();
  form.append('file', new Blob([new Uint8Array(bytes)], { type }), 'profile.jpg');
  const response = await fetch(`${h.base}/media/avatar`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${bearer}` },
    body: form,
  });
  const text = await response.text();
  return { status: response.status, body: text ? JSON.parse(text) : undefined };
}

describe('profile pictures', () => {
  it('stores an upload, serves it as an image under /v1/media and lets the profile use it', async () => {
    const answer = await upload(JPEG);
    expect(answer.status).toBe(201);
    const { url } = answer.body.data as { url: string };
    expect(url).toMatch(/^\/v1\/media\/avatars\/[0-9a-f-]{36}\.jpg$/);

    const served = await fetch(new URL(h.base).origin + url);
    expect(served.status).toBe(200);
    expect(served.headers.get('content-type')).toBe('image/jpeg');
    expect(served.headers.get('x-content-type-options')).toBe('nosniff');
    expect(Buffer.from(await served.arrayBuffer()).equals(JPEG)).toBe(true);

    const patched = await h.call('PATCH', '/me', { token, body: { avatarUrl: url } });
    expect(patched.body.data.avatarUrl).toBe(url);
    const removed = await h.call('PATCH', '/me', { token, body: { avatarUrl: null } });
    expect(removed.body.data.avatarUrl).toBeNull();
  });

  it('takes the type from the bytes, not from what the sender declares', async () => {
    const png = await upload(PNG, 'image/jpeg');
    expect(png.body.data.contentType).toBe('image/png');
    expect(png.body.data.url).toMatch(/\.png$/);

    const page = await upload(Buffer.from('<html><script>alert(1)</script></html>'), 'image/png');
    expect(page.status).toBe(415);
  });

  it('refuses a picture above the size limit', async () => {
    const big = Buffer.concat([JPEG, Buffer.alloc(AVATAR_MAX_BYTES)]);
    expect((await upload(big)).status).toBe(413);
  });

  it('refuses a body that is not a form, and an unsigned upload', async () => {
    const json = await h.call('POST', '/media/avatar', { token, body: { file: 'x' } });
    expect(json.status).toBe(415);
    expect((await upload(JPEG, 'image/jpeg', 'not-a-token')).status).toBe(401);
  });

  it.each([
    ['an outside address', 'https://tracker.example/pixel.gif'],
    ['a path under the API that is no picture', '/v1/me'],
  ])('keeps %s out of the profile', async (_, avatarUrl) => {
    const patched = await h.call('PATCH', '/me', { token, body: { avatarUrl } });
    expect(patched.status).toBe(422);
  });

  it("keeps another user's picture out of the profile", async () => {
    const theirs = (await upload(JPEG)).body.data.url as string;
    const other = (await h.login(personas.kioskOwner)).tokens.accessToken;
    const patched = await h.call('PATCH', '/me', { token: other, body: { avatarUrl: theirs } });
    expect(patched.status).toBe(422);
  });

  it.each(['..%2F..%2Fetc%2Fpasswd', 'x.jpg', '00000000-0000-0000-0000-000000000000.jpg'])(
    'answers 404 for the picture name %s',
    async (name) => {
      const served = await fetch(`${h.base}/media/avatars/${name}`);
      expect(served.status).toBe(404);
    },
  );
});
