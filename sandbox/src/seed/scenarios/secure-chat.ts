import { ChatContext, wrapGroupKey } from '../../../../client/core/chat/chat-context';
import {
  fingerprintOf,
  importAesKey,
  fromBase64,
  publicPart,
  sealJson,
  type KeyPairEntry,
} from '../../../../client/core/chat/chat-crypto';
import type { Db } from '../../db/database';
import {
  addDirectMessage,
  addGroupMessage,
  addGroupWrap,
  conversationBetween,
  publishKey,
} from '../../routes/secure-chat';
import { personas } from '../personas';
import type { SeedScenario } from '../scenario';

// Cynthia's encrypted chats: her friend Mercy wrote before Cynthia had a chat key (so those
// messages wait, sealed on Mercy's device, until Mercy's client delivers them), and the group
// "Chama friends" of Mercy, Peter and Cynthia, whose key Mercy or Peter hand to Cynthia's first
// key. `npm run sandbox:chat-as-friend` plays Mercy's device for that. Everything is sealed here
// with the clients' own module: the platform's tables hold no words.

/** The demo devices' key pairs (sandbox data only, like the demo PINs). */
export const demoChatKeys = {
  chatFriend: {
    kty: 'EC',
    crv: 'P-256',
    x: 'kPPXMRIEyAAfv6O_wu--ANrNgpYN1i4iAgsrULXc0vc',
    y: 'Wq9pBr1uOd7FIz2osB5t8XtKpSamAFvagdjEtX_fSUE',
    d: 'R5DBTqatCNAK7CymdPqdZlffm2xSMamJt7xQy-JepIQ',
  },
  chatGroupMate: {
    kty: 'EC',
    crv: 'P-256',
    x: '0-WSd_TwhfT2obrHeoXrpsVVFUYHto6l7oO6JNqmqHA',
    y: '0gHmcK8H5PWr3Gy7QXfBFNG4zLEs-R1AzJF2ss19yAY',
    d: 'mviY54176uwy2Vjq3C1Ys3P48kBc5vBJaFSE5w0-xOI',
  },
};

export const SEEDED_GROUP_ID = 'group-chama-friends';
export const SEEDED_GROUP_NAME = 'Chama friends';
/** The Base64 group key of the seeded group, fixed so the demo device can seal with it. */
const SEEDED_GROUP_KEY = 'c2VlZGVkLWdyb3VwLWtleS1vZi10aGUtY2hhbWEtISE=';

export async function demoEntry(who: keyof typeof demoChatKeys): Promise<KeyPairEntry> {
  const jwk = demoChatKeys[who];
  return {
    publicKeyJwk: publicPart(jwk),
    privateKeyJwk: jwk,
    fingerprint: await fingerprintOf(jwk),
  };
}

const MINUTE = 60_000;

export const secureChatScenario: SeedScenario = {
  name: 'secure-chat',
  description: "Cynthia's friend Mercy, Peter, their encrypted chat and the group Chama friends",
  async seed({ db, now }) {
    const mercy = await demoEntry('chatFriend');
    const peter = await demoEntry('chatGroupMate');
    const at = (ago: number) => new Date(now - ago).toISOString();
    const clock = (ago: number) => ({ db, now: () => now - ago });
    const friend = personas.chatFriend.userId;
    const mate = personas.chatGroupMate.userId;
    const cynthia = personas.consumer.userId;

    publishKey(db, friend, mercy.publicKeyJwk, at(3 * 24 * 60 * MINUTE));
    publishKey(db, mate, peter.publicKeyJwk, at(3 * 24 * 60 * MINUTE));
    db.prepare('INSERT OR IGNORE INTO usernames (username, user_id) VALUES (?, ?)').run(
      'mercy',
      friend,
    );
    db.prepare('INSERT OR IGNORE INTO usernames (username, user_id) VALUES (?, ?)').run(
      'pkamau',
      mate,
    );

    // Mercy → Cynthia before Cynthia had a key: sealed for Mercy's own key, awaiting Cynthia's.
    const mercyCtx = new ChatContext(friend, [mercy], cynthia, [], []);
    const conversation = conversationBetween(db, friend, cynthia, at(2 * 60 * MINUTE));
    for (const [ago, text] of [
      [90 * MINUTE, 'Habari Cynthia! Are we still on for the chama meeting on Saturday?'],
      [88 * MINUTE, 'I found the sufuria you wanted at Amina’s Duka 🙂'],
    ] as const) {
      const key = await mercyCtx.sendingKey();
      const sealed = await sealJson(key!.key, { t: 'text', text });
      addDirectMessage(clock(ago), conversation, friend, {
        ...sealed,
        senderKeyFp: key!.senderKeyFp,
        peerKeyFp: key!.peerKeyFp,
        awaitingPeerKey: true,
      });
    }

    // The group: Mercy made it and handed the key to Peter; Cynthia joined before she had a key.
    seedGroup(db, at(2 * 24 * 60 * MINUTE), [
      [friend, 'admin'],
      [mate, 'member'],
      [cynthia, 'member'],
    ]);
    const wrapMercy = await wrapGroupKey(mercyCtx, SEEDED_GROUP_KEY, mercy);
    const wrapPeter = await wrapGroupKey(mercyCtx, SEEDED_GROUP_KEY, peter);
    addGroupWrap(db, SEEDED_GROUP_ID, friend, friend, wrapMercy!, at(2 * 24 * 60 * MINUTE));
    addGroupWrap(db, SEEDED_GROUP_ID, mate, friend, wrapPeter!, at(2 * 24 * 60 * MINUTE));
    const groupKey = await importAesKey(fromBase64(SEEDED_GROUP_KEY));
    for (const [ago, sender, text] of [
      [50 * MINUTE, friend, 'Karibu to our chama group! Contributions are due on the 1st.'],
      [45 * MINUTE, mate, 'Received. I will send mine by M-Pesa tonight.'],
    ] as const) {
      addGroupMessage(
        clock(ago),
        SEEDED_GROUP_ID,
        sender,
        await sealJson(groupKey, { t: 'text', text }),
      );
    }

    // Drive: Mercy shared the meeting minutes with Cynthia (drive files are plain, view-only).
    const minutes = Buffer.from(
      'Chama minutes\n\nContributions: KES 2,000 each by the 1st.\nNext meeting: Saturday 10 am.\n',
    );
    db.prepare(
      `INSERT INTO chat_drive_files (id, owner_user_id, name, mime, bytes, size, created_at)
       VALUES ('drive-chama-minutes', ?, 'chama-minutes.txt', 'text/plain', ?, ?, ?)`,
    ).run(friend, minutes, minutes.length, at(60 * MINUTE));
    db.prepare(
      `INSERT INTO chat_drive_shares (id, file_id, phone, created_at)
       VALUES ('share-chama-minutes', 'drive-chama-minutes', ?, ?)`,
    ).run(personas.consumer.phone, at(60 * MINUTE));
  },
};

function seedGroup(db: Db, at: string, people: [string, 'admin' | 'member'][]) {
  db.prepare('INSERT INTO chat_groups (id, name, created_by, created_at) VALUES (?, ?, ?, ?)').run(
    SEEDED_GROUP_ID,
    SEEDED_GROUP_NAME,
    people[0][0],
    at,
  );
  const member = db.prepare(
    `INSERT INTO chat_group_members (group_id, user_id, role, status, invited_by, invited_at, joined_at)
     VALUES (?, ?, ?, 'active', ?, ?, ?)`,
  );
  for (const [userId, role] of people) {
    member.run(
      SEEDED_GROUP_ID,
      userId,
      role,
      userId === people[0][0] ? null : people[0][0],
      at,
      at,
    );
  }
}
