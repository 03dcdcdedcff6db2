import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import {
  ChatContext,
  openGroupKey,
  type DirectMessage,
} from '../../../client/core/chat/chat-context';
import {
  generateEntry,
  openJson,
  publicPart,
  publishedKeysOf,
  type KeyPairEntry,
} from '../../../client/core/chat/chat-crypto';
import { personas } from '../seed/personas';
import { SEEDED_GROUP_ID } from '../seed/scenarios/secure-chat';
import { startHarness, type Harness } from '../test/harness';
import { actAsDemoDevice, type Call } from '../tools/chat-device';

let h: Harness;
let cynthia: string;
let mercy: string;
let cynthiaKey: KeyPairEntry;

beforeAll(async () => {
  h = await startHarness();
});
afterAll(() => h.close());

beforeEach(async () => {
  await h.call('POST', '/_sandbox/reset');
  cynthia = (await h.login(personas.consumer)).tokens.accessToken;
  mercy = (await h.login(personas.chatFriend, 'b'.repeat(32))).tokens.accessToken;
  cynthiaKey = await generateEntry();
});

const caller =
  (token: string): Call =>
  async (method, path, body) => {
    const r = await h.call(method, path, { token, body });
    if (r.status >= 400)
      throw new Error(`${method} ${path}: ${r.status} ${JSON.stringify(r.body)}`);
    return r.body?.data;
  };

async function publishCynthia() {
  return h.call('PUT', '/chat/keys', {
    token: cynthia,
    body: { publicKeyJwk: publicPart(cynthiaKey.publicKeyJwk) },
  });
}

/** Every text column of the chat tables, to look for words that should never be there. */
function storedChatText(): string {
  const db = h.sandbox.db;
  const tables = ['chat_messages', 'chat_message_keys', 'chat_group_messages', 'chat_group_wraps'];
  return tables.map((t) => JSON.stringify(db.prepare(`SELECT * FROM ${t}`).all())).join('\n');
}

describe('chat keys', () => {
  it('publishes public keys only, with the clients’ fingerprint, and 404s before any', async () => {
    expect((await h.call('GET', '/chat/keys', { token: cynthia })).status).toBe(404);
    const refused = await h.call('PUT', '/chat/keys', {
      token: cynthia,
      body: { publicKeyJwk: cynthiaKey.privateKeyJwk },
    });
    expect(refused.status).toBe(422);
    const put = await publishCynthia();
    expect(put.body.data.fingerprint).toBe(cynthiaKey.fingerprint);
    const theirs = await h.call('GET', `/chat/keys/${personas.consumer.userId}`, { token: mercy });
    expect((await publishedKeysOf(theirs.body.data)).map((k) => k.fingerprint)).toEqual([
      cynthiaKey.fingerprint,
    ]);
  });
});

describe('direct messages', () => {
  it('relays sealed messages only, delivers the ones that waited for a key, and they open', async () => {
    const rows = await h.call('GET', '/chat/conversations', { token: cynthia });
    const conversation = rows.body.data[0];
    expect(conversation.peer.fullName).toBe('Mercy Wanjiku');
    expect(conversation.lastMessage.awaitingPeerKey).toBe(true);

    await publishCynthia();
    const report = await actAsDemoDevice(caller(mercy), 'chatFriend', personas.chatFriend.userId, {
      text: 'Tuonane Saturday',
      to: personas.consumer.userId,
    });
    expect(report).toMatchObject({ redelivered: 2, sent: 1 });

    const messages = (
      await h.call('GET', `/chat/conversations/${conversation.id}/messages`, { token: cynthia })
    ).body.data as DirectMessage[];
    const me = new ChatContext(personas.consumer.userId, [cynthiaKey], personas.chatFriend.userId, [
      ...(await publishedKeysOf(conversation.peer)),
    ]);
    const texts = [];
    for (const m of messages) texts.push(((await me.open(m))?.payload as { text: string }).text);
    expect(texts).toEqual([
      'Habari Cynthia! Are we still on for the chama meeting on Saturday?',
      'I found the sufuria you wanted at Amina’s Duka 🙂',
      'Tuonane Saturday',
    ]);
    expect(messages.every((m) => !m.awaitingPeerKey)).toBe(true);
    expect(storedChatText()).not.toMatch(/Habari|sufuria|Tuonane|chama meeting/);
  });

  it('refuses unsealed bodies, wraps for outsiders, and others’ edits', async () => {
    const id = (await h.call('GET', '/chat/conversations', { token: cynthia })).body.data[0].id;
    const path = `/chat/conversations/${id}/messages`;
    const plain = await h.call('POST', path, { token: cynthia, body: { text: 'hello' } });
    expect(plain.status).toBe(422);
    const outsider = await h.call('POST', path, {
      token: cynthia,
      body: {
        ciphertext: 'AAAA',
        nonce: 'AAAAAAAAAAAAAAAA',
        keyWraps: [
          {
            userId: 'user-david',
            recipientKeyFp: 'a',
            wrapperKeyFp: 'b',
            wrappedKey: 'c',
            wrapNonce: 'd',
          },
        ],
      },
    });
    expect(outsider.status).toBe(422);
    const mercysMessage = (await h.call('GET', path, { token: cynthia })).body.data[0];
    const edit = await h.call('PATCH', `${path}/${mercysMessage.id}`, {
      token: cynthia,
      body: { ciphertext: 'AAAA', nonce: 'AAAAAAAAAAAAAAAA' },
    });
    expect(edit.status).toBe(403);
    const david = (await h.login(personas.groundAgent, 'c'.repeat(32))).tokens.accessToken;
    expect((await h.call('GET', path, { token: david })).status).toBe(404);
  });
});

describe('groups', () => {
  it('stays locked for a new key until a member hands the group key on; leaving removes the wraps', async () => {
    await publishCynthia();
    const me = new ChatContext(
      personas.consumer.userId,
      [cynthiaKey],
      personas.consumer.userId,
      [],
    );
    const before = (await h.call('GET', `/chat/groups/${SEEDED_GROUP_ID}`, { token: cynthia })).body
      .data;
    expect(await openGroupKey(me, before)).toBeNull();
    expect(
      before.members.find((m: { userId: string }) => m.userId === personas.consumer.userId),
    ).toMatchObject({ unwrappedKeyFps: [cynthiaKey.fingerprint] });

    const report = await actAsDemoDevice(caller(mercy), 'chatFriend', personas.chatFriend.userId);
    expect(report.rewrapped).toBe(1);
    const after = (await h.call('GET', `/chat/groups/${SEEDED_GROUP_ID}`, { token: cynthia })).body
      .data;
    const groupKey = await openGroupKey(me, after);
    expect(groupKey).not.toBeNull();
    const messages = (
      await h.call('GET', `/chat/groups/${SEEDED_GROUP_ID}/messages`, { token: cynthia })
    ).body.data;
    expect(await openJson(groupKey!.key, messages[0])).toMatchObject({ t: 'text' });

    expect(
      (await h.call('DELETE', `/chat/groups/${SEEDED_GROUP_ID}`, { token: cynthia })).status,
    ).toBe(204);
    expect(
      (await h.call('GET', `/chat/groups/${SEEDED_GROUP_ID}/messages`, { token: cynthia })).status,
    ).toBe(404);
    const members = (
      await h.call('GET', `/chat/groups/${SEEDED_GROUP_ID}/members`, { token: mercy })
    ).body.data;
    expect(members.memberCount).toBe(2);
  });
});

describe('drive and storage', () => {
  it('shares view-only by phone and refuses executables', async () => {
    const drive = (await h.call('GET', '/chat/drive', { token: cynthia })).body.data;
    expect(drive.shared).toEqual([
      expect.objectContaining({ name: 'chama-minutes.txt', sharedBy: 'Mercy Wanjiku' }),
    ]);
    const raw = await fetch(`${h.base}/chat/drive/${drive.shared[0].id}/raw`, {
      headers: { Authorization: `Bearer ${cynthia}` },
    });
    expect(await raw.text()).toContain('Chama minutes');
    const david = (await h.login(personas.groundAgent, 'c'.repeat(32))).tokens.accessToken;
    expect(
      (await h.call('GET', `/chat/drive/${drive.shared[0].id}/raw`, { token: david })).status,
    ).toBe(404);
    const form = (name: string) =>
      `--b\r\nContent-Disposition: form-data; name="file"; filename="${name}"\r\nContent-Type: application/octet-stream\r\n\r\nMZ\r\n--b--\r\n`;
    const upload = (name: string) =>
      h.call('POST', '/chat/drive', {
        token: cynthia,
        rawBody: form(name),
        headers: { 'Content-Type': 'multipart/form-data; boundary=b' },
      });
    expect((await upload('setup.EXE')).status).toBe(422);
    expect((await upload('notes.exe.txt')).status).toBe(201);
    const status = (await h.call('GET', '/chat/status', { token: cynthia })).body.data;
    expect(status).toMatchObject({ usedBytes: 2, freeMb: 100, mediaMaxMb: 10, subscribed: false });
  });
});
