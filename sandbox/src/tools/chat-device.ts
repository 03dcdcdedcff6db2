import {
  ChatContext,
  openGroupKey,
  wrapGroupKey,
  type DirectMessage,
  type GroupKeyRecord,
} from '../../../client/core/chat/chat-context';
import {
  activeKeys,
  publicPart,
  publishedKeysOf,
  sealJson,
  type PublishedKey,
} from '../../../client/core/chat/chat-crypto';
import { demoEntry, type demoChatKeys } from '../seed/scenarios/secure-chat';

// A demo person's device, played from outside the platform with the clients' own encryption
// module: it publishes its key, delivers its messages that waited for the peer's key, hands group
// keys on to members' new keys, and sends a message. The sandbox only ever sees what it seals.

/** One API call as the demo person: the answer's `data`, or a thrown error. */
export type Call = (method: string, path: string, body?: unknown) => Promise<unknown>;

export interface DeviceReport {
  redelivered: number;
  rewrapped: number;
  sent: number;
}

interface Row {
  id: string;
  peer: { id: string; keys?: unknown };
}

interface GroupRow {
  id: string;
  status: string;
}

async function keysOf(call: Call, userId: string): Promise<PublishedKey[]> {
  try {
    return await publishedKeysOf(await call('GET', `/chat/keys/${encodeURIComponent(userId)}`));
  } catch {
    return [];
  }
}

export async function actAsDemoDevice(
  call: Call,
  who: keyof typeof demoChatKeys,
  me: string,
  options: { text?: string; to?: string } = {},
): Promise<DeviceReport> {
  const entry = await demoEntry(who);
  await call('PUT', '/chat/keys', { publicKeyJwk: publicPart(entry.publicKeyJwk) });
  const myKeys = await keysOf(call, me);
  const report: DeviceReport = { redelivered: 0, rewrapped: 0, sent: 0 };

  for (const row of (await call('GET', '/chat/conversations')) as Row[]) {
    if (options.to && row.peer.id !== options.to) continue;
    const context = new ChatContext(
      me,
      [entry],
      row.peer.id,
      await keysOf(call, row.peer.id),
      myKeys,
    );
    const path = `/chat/conversations/${row.id}/messages`;
    if (activeKeys(context.peerKeys).length > 0) {
      for (const message of (await call('GET', path)) as DirectMessage[]) {
        if (!message.awaitingPeerKey || message.senderId !== me || message.deletedAt) continue;
        const opened = await context.open(message);
        const key = await context.newMessageKey();
        if (!opened || !key) continue;
        await call('PATCH', `${path}/${message.id}`, {
          ...(await sealJson(key.key, opened.payload)),
          senderKeyFp: key.senderKeyFp,
          peerKeyFp: key.peerKeyFp,
          keyWraps: key.keyWraps,
          redeliver: true,
        });
        report.redelivered += 1;
      }
    }
    if (options.text) {
      const key = await context.sendingKey();
      if (!key) continue;
      await call('POST', path, {
        ...(await sealJson(key.key, { t: 'text', text: options.text })),
        senderKeyFp: key.senderKeyFp,
        peerKeyFp: key.peerKeyFp,
        ...(key.keyWraps.length ? { keyWraps: key.keyWraps } : {}),
        ...(key.awaitingPeerKey ? { awaitingPeerKey: true } : {}),
      });
      report.sent += 1;
    }
  }

  const self = new ChatContext(me, [entry], me, [], myKeys);
  for (const row of (await call('GET', '/chat/groups')) as GroupRow[]) {
    if (row.status !== 'active') continue;
    const group = (await call('GET', `/chat/groups/${row.id}`)) as GroupKeyRecord;
    const groupKey = await openGroupKey(self, group);
    if (!groupKey) continue;
    for (const member of group.members ?? []) {
      if (member.userId === me || !member.unwrappedKeyFps?.length) continue;
      const keys = activeKeys(await keysOf(call, member.userId));
      for (const fp of member.unwrappedKeyFps) {
        const key = keys.find((k) => k.fingerprint === fp);
        const wrap = key ? await wrapGroupKey(self, groupKey.gk, key) : null;
        if (!wrap) continue;
        await call('POST', `/chat/groups/${row.id}/rewrap`, {
          memberUserId: member.userId,
          ...wrap,
        });
        report.rewrapped += 1;
      }
    }
    if (options.text && !options.to) {
      await call('POST', `/chat/groups/${row.id}/messages`, {
        ...(await sealJson(groupKey.key, { t: 'text', text: options.text })),
      });
      report.sent += 1;
    }
  }
  return report;
}
