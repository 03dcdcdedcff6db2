import { describe, expect, it } from 'vitest';
import {
  ChatContext,
  hasWrapForCurrent,
  newGroupKey,
  openGroupKey,
  wrapGroupKey,
} from './chat-context';
import type { DirectMessage } from './chat-context';
import {
  activeKeys,
  currentKey,
  derivePairKey,
  fingerprintOf,
  generateEntry,
  importAesKey,
  openJson,
  publicPart,
  sealJson,
  type KeyPairEntry,
  type PublishedKey,
} from './chat-crypto';

// Two fixed P-256 keys; the expected figures were computed with another implementation
// (Node's own ECDH and SHA-256), so a wrong field order or hash input shows here.
const A = {
  kty: 'EC',
  crv: 'P-256',
  x: 'zwd11opyLb8jkLm7__aXRRlxgs4l_6sZB06kuWCZJ7w',
  y: 'wZePcl0CR6DB4_wIC4k43xaQ7i2oZhSp_T8gRWVxygc',
  d: '7VnDKcl8qXPkWCz4VvaCXNlLa1FHSZp3GL46NGp1OVQ',
};
const B = {
  kty: 'EC',
  crv: 'P-256',
  x: '8MLEE5rDFxqRZXvyoeBPzX9NU5znGMSTWqBB_ARKelw',
  y: 'PRVJUjVJxDROU5cJpzZV65BabWae-WLHdVvUwPc8qlU',
  d: 'X4K3emmdS8jGnRk0EC-VyRdG1PJ4Vdspd-mOrwcCoKc',
};
const PAIR_KEY_HEX = '41f1851e87671718495d899909ced26f1c0f0c2de25cd16108c2dc81e45b6932';

function hexBytes(text: string) {
  return new Uint8Array(text.match(/../g)!.map((h) => parseInt(h, 16)));
}

const published = (e: KeyPairEntry, retiredAt: string | null = null): PublishedKey => ({
  fingerprint: e.fingerprint,
  publicKeyJwk: publicPart(e.publicKeyJwk),
  retiredAt,
});

function message(
  sender: string,
  sealed: { ciphertext: string; nonce: string },
  extra: Partial<DirectMessage>,
): DirectMessage {
  return { id: 'm1', senderId: sender, createdAt: '2026-12-16T00:00:00Z', ...sealed, ...extra };
}

describe('known answers', () => {
  it('fingerprints a key from "kty|crv|x|y", and a non-text member counts as empty', async () => {
    expect(await fingerprintOf(A)).toBe('30bd5e77b636b650e154418bc281fd4e');
    expect(await fingerprintOf(B)).toBe('861febbd5fb8d4e40379a9f0ede04569');
    expect(await fingerprintOf({ ...A, kty: 7 })).toBe(await fingerprintOf({ ...A, kty: '' }));
  });

  it('derives the pair key as SHA-256 of the ECDH secret, the same from both sides', async () => {
    const expected = await importAesKey(hexBytes(PAIR_KEY_HEX));
    const sealed = await sealJson(await derivePairKey(A, B), { hello: 'Wanjiru' });
    expect(await openJson(expected, sealed)).toEqual({ hello: 'Wanjiru' });
    expect(await openJson(await derivePairKey(B, A), sealed)).toEqual({ hello: 'Wanjiru' });
  });

  it('gives null, never an error, for a wrong key or a broken text', async () => {
    const key = await derivePairKey(A, B);
    const sealed = await sealJson(key, { t: 'text', text: 'hi' });
    expect(await openJson(await derivePairKey(A, A), sealed)).toBeNull();
    expect(await openJson(key, { ...sealed, ciphertext: 'not base64!' })).toBeNull();
    expect(await openJson(key, { nonce: sealed.nonce })).toBeNull();
  });

  it.each([
    // Every key retired: the last counts as active and current.
    [
      [
        { f: 'a', r: 'x' },
        { f: 'b', r: 'y' },
      ],
      ['b'],
      'b',
    ],
    [
      [
        { f: 'a', r: 'x' },
        { f: 'b', r: null },
        { f: 'c', r: null },
      ],
      ['b', 'c'],
      'b',
    ],
  ])('picks active and current keys of %j', (list, active, current) => {
    const keys = list.map((k) => ({ id: k.f, retiredAt: k.r }));
    expect(activeKeys(keys).map((k) => k.id)).toEqual(active);
    expect(currentKey(keys)?.id).toBe(current);
  });
});

describe('direct messages', () => {
  it('wraps for both peer devices and both of mine (4 wraps), and each device opens it', async () => {
    const [me1, me2, peer1, peer2] = await Promise.all([1, 2, 3, 4].map(() => generateEntry()));
    const myKeys = [published(me1), published(me2)];
    const peerKeys = [published(peer1), published(peer2)];
    const sender = new ChatContext('me', [me1], 'peer', peerKeys, myKeys);
    const key = await sender.newMessageKey();
    expect(key!.keyWraps.map((w) => [w.userId, w.recipientKeyFp])).toEqual([
      ['peer', peer1.fingerprint],
      ['peer', peer2.fingerprint],
      ['me', me1.fingerprint],
      ['me', me2.fingerprint],
    ]);
    expect(key!.peerKeyFp).toBe(peer1.fingerprint);
    const sealed = await sealJson(key!.key, { t: 'text', text: 'Habari' });
    const sent = message('me', sealed, {
      senderKeyFp: key!.senderKeyFp,
      peerKeyFp: key!.peerKeyFp,
      keys: key!.keyWraps,
    });
    const readers = [
      new ChatContext('peer', [peer2], 'me', myKeys, peerKeys),
      // My other device opens it through the wrap addressed to its key.
      new ChatContext('me', [me2], 'peer', peerKeys, myKeys),
    ];
    for (const reader of readers) {
      expect((await reader.open(sent))?.payload).toEqual({ t: 'text', text: 'Habari' });
    }
    const stranger = new ChatContext('x', [await generateEntry()], 'me', myKeys);
    expect(await stranger.open(sent)).toBeNull();
  });

  it('seals for myself while the peer has no key, then re-seals once the peer has one', async () => {
    const [me, peer] = await Promise.all([generateEntry(), generateEntry()]);
    const context = new ChatContext('me', [me], 'peer', [], [published(me)]);
    const early = await context.sendingKey();
    expect(early).toMatchObject({
      awaitingPeerKey: true,
      keyWraps: [],
      senderKeyFp: me.fingerprint,
      peerKeyFp: me.fingerprint,
    });
    const sealed = await sealJson(early!.key, { t: 'text', text: 'first' });
    const waiting = message('me', sealed, {
      senderKeyFp: me.fingerprint,
      peerKeyFp: me.fingerprint,
    });
    expect((await context.open(waiting))?.payload).toEqual({ t: 'text', text: 'first' });

    // Redelivery: opened with the self key, sealed again under a key wrapped for the peer.
    context.peerKeys = [published(peer)];
    const opened = await context.open(waiting);
    const fresh = await context.sendingKey();
    expect(fresh?.awaitingPeerKey).toBe(false);
    const resealed = message('me', await sealJson(fresh!.key, opened!.payload), {
      senderKeyFp: fresh!.senderKeyFp,
      peerKeyFp: fresh!.peerKeyFp,
      keys: fresh!.keyWraps,
    });
    const peerSide = new ChatContext('peer', [peer], 'me', [published(me)]);
    expect(await peerSide.open(waiting)).toBeNull();
    expect((await peerSide.open(resealed))?.payload).toEqual({ t: 'text', text: 'first' });
  });

  it('opens an old message through an older ring key (no wraps, pair path)', async () => {
    const [old, current, peer] = await Promise.all([1, 2, 3].map(() => generateEntry()));
    const pair = await derivePairKey(peer.privateKeyJwk, old.publicKeyJwk);
    const sealed = await sealJson(pair, { t: 'text', text: 'old' });
    const received = message('peer', sealed, {
      senderKeyFp: peer.fingerprint,
      peerKeyFp: old.fingerprint,
    });
    const me = new ChatContext('me', [current, old], 'peer', [published(peer)]);
    expect((await me.open(received))?.payload).toEqual({ t: 'text', text: 'old' });
  });
});

describe('group keys', () => {
  it('creates, invites, and opens the group from each member', async () => {
    const [alice, bob] = await Promise.all([generateEntry(), generateEntry()]);
    const aliceCtx = new ChatContext('alice', [alice], 'alice', []);
    const created = await newGroupKey(aliceCtx);
    const invite = await wrapGroupKey(aliceCtx, created!.gk, published(bob));
    const bobCtx = new ChatContext('bob', [bob], 'bob', []);
    const group = {
      wrapperKeys: [published(alice)],
      ...invite!,
      myKeyFp: invite!.memberKeyFp,
    };
    const opened = await openGroupKey(bobCtx, group);
    expect(opened?.gk).toBe(created!.gk);
    const sealed = await sealJson(opened!.key, { t: 'text', text: 'Karibu' });
    const own = await openGroupKey(aliceCtx, {
      wrapperKeys: [published(alice)],
      ...created!.wrap,
      myKeyFp: alice.fingerprint,
    });
    expect(await openJson(own!.key, sealed)).toEqual({ t: 'text', text: 'Karibu' });
  });

  it('opens through my old key only, and then wants a rewrap for my current key', async () => {
    const [old, current] = await Promise.all([generateEntry(), generateEntry()]);
    const before = new ChatContext('me', [old], 'me', []);
    const created = await newGroupKey(before);
    const group = {
      wrapperKeys: [published(old)],
      ...created!.wrap,
      myKeyFp: old.fingerprint,
      myWraps: [],
    };
    const now = new ChatContext('me', [current, old], 'me', []);
    const opened = await openGroupKey(now, group);
    expect(opened?.gk).toBe(created!.gk);
    expect(hasWrapForCurrent(now, group)).toBe(false);
    // The rewrap for a new key of another member opens on that member's device.
    const newDevice = await generateEntry();
    const rewrap = await wrapGroupKey(now, opened!.gk, published(newDevice));
    const member = new ChatContext('bob', [newDevice], 'bob', []);
    const viaMyWraps = await openGroupKey(member, {
      wrapperKeys: [published(current)],
      myWraps: [rewrap!],
    });
    expect(viaMyWraps?.gk).toBe(created!.gk);
    expect(
      await openGroupKey(member, { wrapperKeys: [published(current)], myWraps: [rewrap!] }, true),
    ).toBeNull();
  });
});
