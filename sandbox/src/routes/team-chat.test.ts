import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { organisations, personas } from '../seed/personas';
import { seededChats } from '../seed/scenarios/notifications-support-chat';
import { startHarness, type Harness } from '../test/harness';
import { CLOSED, SUPPORT_REPLY_DELAY_MS } from './team-chat';

let h: Harness;
let owner: string;
let staff: string;
let customer: string;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  owner = (await h.login(personas.kioskOwner)).tokens.accessToken;
  staff = (await h.login(personas.kioskStaff)).tokens.accessToken;
  customer = (await h.login(personas.consumer)).tokens.accessToken;
});

const conv = (id: string) => `/chat/team/conversations/${id}`;
const send = (id: string, body: unknown, token: string) =>
  h.call('POST', `${conv(id)}/messages`, { token, body });
const messages = async (id: string, token: string) =>
  (await h.call('GET', `${conv(id)}/messages`, { token })).body.data as {
    id: string;
    kind: string;
    body: string;
    senderName: string;
    fromTeam: boolean;
    editedAt: string | null;
    deletedAt: string | null;
  }[];

describe('support conversations', () => {
  it('answers from the script once the reply falls due, and counts it unread', async () => {
    const opened = await h.call('POST', '/chat/team/support', { token: owner });
    const id = opened.body.data.id;
    expect(opened.body.data).toMatchObject({
      side: 'customer',
      kind: 'support',
      teamHandle: 'tawindo',
      handler: null,
      kiosk: null,
    });
    // The same open conversation comes back.
    expect((await h.call('POST', '/chat/team/support', { token: owner })).body.data.id).toBe(id);

    expect((await send(id, { body: 'My M-Pesa payment failed', kind: 'text' }, owner)).status).toBe(
      201,
    );
    expect((await messages(id, owner)).map((m) => m.body)).toEqual(['My M-Pesa payment failed']);

    h.advance(SUPPORT_REPLY_DELAY_MS);
    const after = await messages(id, owner);
    expect(after.map((m) => [m.kind, m.fromTeam])).toEqual([
      ['text', false],
      ['system', true],
      ['text', true],
    ]);
    expect(after[2].senderName).toBe('Grace');
    expect(after[2].body).toMatch(
      /^Hi Amina, I'm Grace from Tawindo support\. Sorry about the trouble/,
    );

    const view = (await h.call('GET', conv(id), { token: owner })).body.data;
    expect(view).toMatchObject({ handler: { name: 'Grace' }, unread: 1 });
    await h.call('POST', `${conv(id)}/read`, { token: owner });
    expect((await h.call('GET', conv(id), { token: owner })).body.data.unread).toBe(0);
  });

  it('closes after a thank-you: sending answers 409 and support opens a new conversation', async () => {
    const id = (await h.call('POST', '/chat/team/support', { token: customer })).body.data.id;
    await send(id, { body: 'Thanks, that is all', kind: 'text' }, customer);
    h.advance(SUPPORT_REPLY_DELAY_MS);
    expect((await messages(id, customer)).at(-1)).toMatchObject({ kind: 'system' });

    const refused = await send(id, { body: 'One more thing', kind: 'text' }, customer);
    expect(refused.status).toBe(409);
    expect(refused.body.detail).toBe(CLOSED);
    const fresh = (await h.call('POST', '/chat/team/support', { token: customer })).body.data;
    expect(fresh.id).not.toBe(id);
    expect(fresh.handler).toBeNull();
  });

  it('keeps other people out of a conversation', async () => {
    const id = (await h.call('POST', '/chat/team/support', { token: owner })).body.data.id;
    expect((await h.call('GET', conv(id), { token: customer })).status).toBe(404);
    expect((await send(id, { body: 'hi' }, staff)).status).toBe(404);
  });
});

describe('shop conversations', () => {
  it('lists them for the customer and for the outlet team, each from its own side', async () => {
    const mine = (await h.call('GET', '/chat/team/mine', { token: customer })).body.data;
    const sarit = mine.find((c: { id: string }) => c.id === seededChats.cynthiaSarit);
    expect(sarit).toMatchObject({ side: 'customer', kind: 'shop', unread: 1 });
    expect(sarit.kiosk).toMatchObject({
      id: organisations.saritOutlet.id,
      outletCategory: 'outlet',
    });

    const team = (await h.call('GET', '/chat/team/kiosk-conversations', { token: staff })).body
      .data;
    expect(team.map((c: { id: string }) => c.id).sort()).toEqual(
      [seededChats.cynthiaAminas, seededChats.hassanAminas].sort(),
    );
    const cynthia = team.find((c: { id: string }) => c.id === seededChats.cynthiaAminas);
    expect(cynthia).toMatchObject({
      side: 'team',
      customer: { fullName: 'Cynthia Mwangi', username: expect.any(String) },
      handler: { name: 'Brian Otieno' },
      unread: 1,
      lastMessage: { fromTeam: false, body: "Great, I'll come by this evening. Thanks!" },
    });

    expect(
      (await h.call('GET', '/chat/team/kiosk-conversations', { token: customer })).status,
    ).toBe(403);
    expect((await h.call('GET', conv(seededChats.hassanAminas), { token: customer })).status).toBe(
      404,
    );
  });

  it('opens the existing chat with an outlet, and refuses the outlet’s own team', async () => {
    const opened = await h.call('POST', '/chat/team/shop', {
      token: customer,
      body: { kioskId: organisations.aminasDuka.id },
    });
    expect(opened.body.data.id).toBe(seededChats.cynthiaAminas);
    expect(opened.body.data.teamHandle).toBe(opened.body.data.kiosk.username);
    const own = await h.call('POST', '/chat/team/shop', {
      token: staff,
      body: { kioskId: organisations.aminasDuka.id },
    });
    expect(own.status).toBe(403);
    const unknown = await h.call('POST', '/chat/team/shop', {
      token: customer,
      body: { kioskId: 'nope' },
    });
    expect(unknown.status).toBe(404);
  });

  it('replies, edits and deletes within the rules', async () => {
    const id = seededChats.cynthiaAminas;
    const reply = await send(
      id,
      { body: 'See you at 6', kind: 'text', replyToId: 'tm-ca-2' },
      customer,
    );
    expect(reply.status).toBe(201);
    expect(reply.body.data).toMatchObject({
      replyToId: 'tm-ca-2',
      fromTeam: false,
      senderName: 'Cynthia Mwangi',
    });

    const foreignQuote = await send(id, { body: 'x', replyToId: 'tm-cs-1' }, customer);
    expect(foreignQuote.status).toBe(422);

    const mid = reply.body.data.id;
    const path = `${conv(id)}/messages/${mid}`;
    expect((await h.call('PATCH', path, { token: staff, body: { body: 'hacked' } })).status).toBe(
      403,
    );
    const edited = await h.call('PATCH', path, { token: customer, body: { body: 'See you at 7' } });
    expect(edited.body.data).toMatchObject({ body: 'See you at 7', editedAt: expect.any(String) });

    expect((await h.call('DELETE', path, { token: staff })).status).toBe(403);
    expect((await h.call('DELETE', path, { token: customer })).status).toBe(204);
    const gone = (await messages(id, staff)).find((m) => m.id === mid)!;
    expect(gone).toMatchObject({ body: '', deletedAt: expect.any(String) });
    expect((await h.call('PATCH', path, { token: customer, body: { body: 'back' } })).status).toBe(
      422,
    );
  });

  it('takes product cards from the team only, and only well-formed ones', async () => {
    const id = seededChats.cynthiaAminas;
    const card = JSON.stringify({ productId: 'p1', name: 'Sugar 1kg', price: 165, kioskId: 'k' });
    expect((await send(id, { body: card, kind: 'product' }, staff)).status).toBe(201);
    expect((await send(id, { body: card, kind: 'product' }, customer)).status).toBe(422);
    expect((await send(id, { body: 'Sugar', kind: 'product' }, staff)).status).toBe(422);
    expect((await send(id, { body: '   ', kind: 'text' }, staff)).status).toBe(422);
    expect((await send(id, { body: 'x', kind: 'system' }, staff)).status).toBe(422);
  });

  it('tells the outlet team once about unread customer messages', async () => {
    const id = seededChats.hassanAminas;
    const hassan = (await h.login(personas.twoRoles)).tokens.accessToken;
    await send(id, { body: 'Hello?' }, hassan);
    await send(id, { body: 'Anyone there?' }, hassan);
    const notices = (
      await h.call('GET', '/notifications?unread=true', { token: staff })
    ).body.data.filter((n: { referenceId: string }) => n.referenceId === id);
    expect(notices).toHaveLength(1);
    expect(notices[0]).toMatchObject({
      referenceType: 'shop_chat',
      title: 'New message from Hassan Ali',
    });
  });

  it('answers 409 once a conversation is closed', async () => {
    await h.call('POST', `/_sandbox/chat/team/conversations/${seededChats.cynthiaAminas}/close`);
    const refused = await send(seededChats.cynthiaAminas, { body: 'Still open?' }, customer);
    expect(refused.status).toBe(409);
    expect(
      (
        await h.call('DELETE', `${conv(seededChats.cynthiaAminas)}/messages/tm-ca-4`, {
          token: customer,
        })
      ).status,
    ).toBe(409);
  });
});
