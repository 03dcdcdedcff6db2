import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { personas } from '../seed/personas';
import { startHarness, type Harness } from '../test/harness';

let h: Harness;
beforeEach(async () => {
  h = await startHarness({ controls: true });
});
afterEach(() => h.close());

const JPEG = Buffer.concat([Buffer.from([0xff, 0xd8, 0xff, 0xe0]), Buffer.alloc(600, 7)]);

async function send(
  token: string,
  fields: Record<string, string>,
  files: Record<string, Buffer>,
  path = '/me/identity',
) {
  const form = new FormData();
  for (const [name, bytes] of Object.entries(files)) {
    form.append(name, new Blob([new Uint8Array(bytes)], { type: 'image/jpeg' }), `${name}.jpg`);
  }
  for (const [name, value] of Object.entries(fields)) form.append(name, value);
  const response = await fetch(h.base + path, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}` },
    body: form,
  });
  return { status: response.status, body: JSON.parse(await response.text()) };
}

const FIELDS = {
  documentType: 'passport',
  documentNumber: 'ak123456',
  documentName: 'AMINA WANJIRU',
};

describe('identity checks', () => {
  it('takes a submission, shows it masked and pending, refuses a second, and follows the review', async () => {
    const token = (await h.login(personas.kioskOwner)).tokens.accessToken;
    const before = await h.call('GET', '/me/identity', { token });
    expect(before.body.data).toMatchObject({
      status: 'not_submitted',
      requestReason: expect.any(String),
    });

    const sent = await send(token, FIELDS, { file: JPEG, selfie: JPEG });
    expect(sent.status).toBe(200);
    expect(sent.body.data).toMatchObject({
      status: 'pending',
      documentLabel: 'Passport',
      documentNumberMasked: '••••3456',
      submittedAt: expect.any(String),
    });
    expect(JSON.stringify(sent.body)).not.toContain('AK123456');
    expect((await send(token, FIELDS, { file: JPEG, selfie: JPEG })).status).toBe(409);

    const review = { phone: personas.kioskOwner.phone, outcome: 'rejected', reason: 'Blurred.' };
    expect((await h.call('POST', '/_sandbox/identity/review', { body: review })).status).toBe(200);
    const after = await h.call('GET', '/me/identity', { token });
    expect(after.body.data).toMatchObject({
      status: 'rejected',
      rejectionReason: 'Blurred.',
      requestedAt: null,
    });
    // a rejected check may be sent again
    expect((await send(token, FIELDS, { file: JPEG, selfie: JPEG })).status).toBe(200);
  });

  it.each([
    ['no selfie', FIELDS, { file: JPEG }, 422],
    ['a short number', { ...FIELDS, documentNumber: '1234' }, { file: JPEG, selfie: JPEG }, 422],
    [
      'an unknown document',
      { ...FIELDS, documentType: 'library_card' },
      { file: JPEG, selfie: JPEG },
      422,
    ],
    [
      'a page posing as a picture',
      FIELDS,
      { file: JPEG, selfie: Buffer.from('<html></html>') },
      415,
    ],
  ])('refuses %s', async (_what, fields, files, status) => {
    const token = (await h.login(personas.kioskOwner)).tokens.accessToken;
    expect((await send(token, fields, files)).status).toBe(status);
  });

  it('stores buyer photos and serves them; lists the buyer requirements', async () => {
    const token = (await h.login(personas.kioskOwner)).tokens.accessToken;
    const up = await send(token, {}, { file: JPEG }, '/media');
    expect(up.status).toBe(201);
    const served = await fetch(new URL(h.base).origin + up.body.data.url);
    expect(served.headers.get('content-type')).toBe('image/jpeg');
    expect(Buffer.from(await served.arrayBuffer()).equals(JPEG)).toBe(true);

    const rules = await h.call('GET', '/buyer-requirements');
    expect(rules.body.data).toContainEqual({
      id: 'req-age-18',
      name: 'Age check',
      badgeLabel: '18+',
      stage: 'handover',
      requiresUpload: false,
      minimumAge: 18,
      legalBasis: 'Alcoholic Drinks Control Act, 2010, section 27',
    });
  });
});
