import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useMemo, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import {
  ChatContext,
  newGroupKey,
  wrapGroupKey,
  type GroupKey,
} from '../../core/chat/chat-context';
import { currentKey, sealJson } from '../../core/chat/chat-crypto';
import { userKeys, type ChatKeys } from '../../core/chat/chat-keys';
import { formatDate } from '../../core/formats/date-time';
import { FormError } from '../../core/session/form-parts';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Screen } from '../../core/widgets/screen';
import { SearchBox } from '../../core/widgets/search-box';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import { chatApi, chatKeys, LIST_POLL_MS, OPEN_CHAT_POLL_MS, type GroupMessage } from './chat-api';
import { relativeTime } from './chat-rules';
import { handOnGroupKey, openGroupKey, openGroupPayload, sendGroup } from './chat-send';
import { memberCount, MembersSheet } from './chat-sheets';
import { ChatThread, useOpenedMessages, type ThreadActions } from './chat-thread';
import { useLookup } from './chats-view';

export function GroupsTab({
  keys,
  userId,
  onOpen,
}: {
  keys: ChatKeys;
  userId: string;
  onOpen: (id: string) => void;
}) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const [search, setSearch] = useState('');
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState('');
  const groups = useQuery({
    queryKey: chatKeys.groups,
    queryFn: () => chatApi.groups(api),
    refetchInterval: LIST_POLL_MS,
  });
  const needle = search.trim().toLowerCase();
  const all = (groups.data ?? []).filter((g) => !needle || g.name.toLowerCase().includes(needle));
  const invites = all.filter((g) => g.status === 'invited');
  const active = all.filter((g) => g.status === 'active');
  const respond = async (id: string, accept: boolean) => {
    setError('');
    try {
      await chatApi.respond(api, id, accept);
      await queryClient.invalidateQueries({ queryKey: chatKeys.groups });
      await queryClient.invalidateQueries({ queryKey: chatKeys.status });
    } catch (failure) {
      setError(errorMessage(failure));
    }
  };
  return (
    <>
      <Button icon="plus" onClick={() => setCreating(true)}>
        New group
      </Button>
      <SearchBox
        value={search}
        onChange={setSearch}
        placeholder="Search groups…"
        label="Search groups"
      />
      <FormError message={error} />
      {invites.length > 0 ? (
        <section aria-label="Invites">
          <h3>Invites — accept to join</h3>
          <ul className="chat-rows">
            {invites.map((g) => (
              <li key={g.id} className="chat-row">
                <span className="chat-row-main">
                  <strong>{g.name}</strong>
                  <span className="chat-muted">
                    {g.invitedBy ? `${g.invitedBy} invited you` : 'You were invited'} ·{' '}
                    {memberCount(g.memberCount)}
                  </span>
                </span>
                <Button className="chat-send-small" onClick={() => void respond(g.id, true)}>
                  Accept &amp; join
                </Button>
                <Button
                  variant="ghost"
                  className="chat-send-small"
                  onClick={() => void respond(g.id, false)}
                >
                  Decline
                </Button>
              </li>
            ))}
          </ul>
        </section>
      ) : null}
      {groups.isPending ? (
        <Spinner />
      ) : active.length === 0 ? (
        <EmptyText>No groups yet — create one and invite up to 100 people.</EmptyText>
      ) : (
        <ul className="chat-rows">
          {active.map((g) => (
            <li key={g.id}>
              <button type="button" className="chat-row" onClick={() => onOpen(g.id)}>
                <span className="chat-row-main">
                  <strong>{g.name}</strong>
                  <span className="chat-muted">{memberCount(g.memberCount)}</span>
                </span>
                <span className="chat-row-side">
                  <span className="chat-muted">
                    {relativeTime(g.lastMessageAt, Date.now(), (d) => formatDate(d))}
                  </span>
                  {g.unread ? <span className="chat-unread">{g.unread}</span> : null}
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
      {creating ? (
        <NewGroupSheet
          keys={keys}
          userId={userId}
          onClose={() => setCreating(false)}
          onCreated={onOpen}
        />
      ) : null}
    </>
  );
}

function NewGroupSheet({
  keys,
  userId,
  onClose,
  onCreated,
}: {
  keys: ChatKeys;
  userId: string;
  onClose: () => void;
  onCreated: (id: string) => void;
}) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const [name, setName] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const create = async () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    setBusy(true);
    setError('');
    try {
      const made = await newGroupKey(new ChatContext(userId, keys.ring, userId, [], keys.myKeys));
      if (!made) throw new Error('Your chat key is not ready on this computer.');
      const group = await chatApi.createGroup(api, { name: trimmed, ...made.wrap });
      await queryClient.invalidateQueries({ queryKey: chatKeys.groups });
      onClose();
      onCreated(group.id);
    } catch (failure) {
      setError(errorMessage(failure));
      setBusy(false);
    }
  };
  return (
    <Sheet title="New group" onClose={onClose}>
      <label>
        Group name
        <TextInput
          placeholder="Chama friends"
          maxLength={60}
          value={name}
          onChange={(e) => setName(e.target.value)}
        />
      </label>
      <p className="chat-muted">
        Groups are end-to-end encrypted and hold up to 100 members. People you invite must accept
        before they join.
      </p>
      <FormError message={error} />
      <Button
        busy={busy}
        busyText="Creating…"
        disabled={!name.trim()}
        onClick={() => void create()}
      >
        Create group
      </Button>
    </Sheet>
  );
}

/** A group: its key opened (and handed on) here, messages polled every 4 s. */
export function GroupScreen({
  groupId,
  keys,
  userId,
  onBack,
}: {
  groupId: string;
  keys: ChatKeys;
  userId: string;
  onBack: () => void;
}) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const group = useQuery({
    queryKey: chatKeys.group(groupId),
    queryFn: () => chatApi.group(api, groupId),
    refetchInterval: OPEN_CHAT_POLL_MS,
  });
  const active = group.data?.status === 'active';
  const messages = useQuery({
    queryKey: chatKeys.groupMessages(groupId),
    queryFn: () => chatApi.groupMessages(api, groupId),
    refetchInterval: OPEN_CHAT_POLL_MS,
    enabled: active,
  });
  const status = useQuery({ queryKey: chatKeys.status, queryFn: () => chatApi.status(api) });
  const context = useMemo(
    () => new ChatContext(userId, keys.ring, userId, [], keys.myKeys),
    [userId, keys],
  );
  const [groupKey, setGroupKey] = useState<GroupKey | null>(null);
  const [error, setError] = useState('');
  const [leaving, setLeaving] = useState(false);
  const [leaveBusy, setLeaveBusy] = useState(false);
  const [inviting, setInviting] = useState(false);
  const [showMembers, setShowMembers] = useState(false);

  // The key, and handing it on to my current key and members' new keys.
  useEffect(() => {
    if (!group.data) return;
    let live = true;
    void (async () => {
      const key = await openGroupKey(context, group.data);
      if (!live) return;
      setGroupKey(key);
      if (key) await handOnGroupKey(api, context, group.data, key).catch(() => 0);
    })();
    return () => {
      live = false;
    };
  }, [api, context, group.data]);

  const list = useMemo(() => messages.data ?? [], [messages.data]);
  const opener = useMemo(
    () =>
      groupKey
        ? async (m: GroupMessage) => ({
            payload: await openGroupPayload(groupKey, m),
            key: groupKey.key,
          })
        : null,
    [groupKey],
  );
  const opened = useOpenedMessages(opener, list);

  const actions: ThreadActions<GroupMessage> = {
    ready: groupKey !== null,
    send: (payload, replyTo) =>
      sendGroup(api, groupId, groupKey as GroupKey, payload, { replyToId: replyTo?.id }),
    sendFile: (file, onProgress) =>
      sendGroup(api, groupId, groupKey as GroupKey, file, { onProgress }),
    edit: async (message, text) =>
      chatApi.patchGroupMessage(api, groupId, message.id, {
        ...(await sealJson((groupKey as GroupKey).key, { t: 'text', text })),
      }),
    remove: (message, scope) => chatApi.deleteGroupMessage(api, groupId, message.id, scope),
    markRead: () => chatApi.groupRead(api, groupId),
    reload: () => {
      void queryClient.invalidateQueries({ queryKey: chatKeys.groupMessages(groupId) });
      void queryClient.invalidateQueries({ queryKey: chatKeys.status });
    },
  };

  const leave = async () => {
    setLeaveBusy(true);
    setError('');
    try {
      await chatApi.leaveGroup(api, groupId);
      await queryClient.invalidateQueries({ queryKey: chatKeys.groups });
      await queryClient.invalidateQueries({ queryKey: chatKeys.status });
      onBack();
    } catch (failure) {
      setError(errorMessage(failure));
      setLeaveBusy(false);
    }
  };

  if (!group.data) {
    return (
      <Screen title="Group" onBack={onBack}>
        {group.isError ? <FormError message={errorMessage(group.error)} /> : <Spinner />}
      </Screen>
    );
  }
  const g = group.data;
  return (
    <Screen
      title={
        <button type="button" className="chat-title-button" onClick={() => setShowMembers(true)}>
          {g.name}
        </button>
      }
      onBack={onBack}
      right={
        <>
          <Button variant="ghost" className="chat-send-small" onClick={() => setInviting(true)}>
            Invite
          </Button>
          <Button variant="ghost" className="chat-send-small" onClick={() => setLeaving(true)}>
            Leave
          </Button>
        </>
      }
    >
      <p className="chat-muted">{memberCount(g.memberCount)} · 🔒 encrypted</p>
      {!groupKey ? (
        <p className="chat-notice">
          This device has not been given the group's key yet. Any member who has the group open will
          hand it over automatically — ask one of them to open it if this stays.
        </p>
      ) : null}
      <ChatThread
        userId={userId}
        messages={list}
        loading={messages.isPending}
        opened={opened}
        showSenders
        emptyText="No messages yet — say hi to the group."
        placeholder="Message the group…"
        status={status.data}
        actions={actions}
      />
      <FormError message={error} />
      {showMembers ? (
        <MembersSheet groupId={groupId} onClose={() => setShowMembers(false)} />
      ) : null}
      {leaving ? (
        <Sheet title="Leave this group?" onClose={() => setLeaving(false)}>
          <p>
            You'll stop seeing the group and its storage charge is freed. You can only return if
            someone invites you again.
          </p>
          <FormError message={error} />
          <Button
            variant="danger"
            busy={leaveBusy}
            busyText="Leaving…"
            onClick={() => void leave()}
          >
            Leave group
          </Button>
        </Sheet>
      ) : null}
      {inviting ? (
        <InviteSheet
          groupId={groupId}
          context={context}
          groupKey={groupKey}
          memberIds={(g.members ?? []).map((m) => m.userId)}
          onClose={() => setInviting(false)}
        />
      ) : null}
    </Screen>
  );
}

function InviteSheet({
  groupId,
  context,
  groupKey,
  memberIds,
  onClose,
}: {
  groupId: string;
  context: ChatContext;
  groupKey: GroupKey | null;
  memberIds: string[];
  onClose: () => void;
}) {
  const api = useApiClient();
  const lookup = useLookup();
  const [state, setState] = useState<'idle' | 'sending' | 'sent'>('idle');
  const [error, setError] = useState('');
  const user = lookup.answer?.user;
  const invite = async () => {
    if (!user || !groupKey) return;
    setState('sending');
    setError('');
    try {
      const key = currentKey(await userKeys(api, user.id));
      if (!key) throw new Error('They need to open Chats once before they can be invited.');
      const wrap = await wrapGroupKey(context, groupKey.gk, key);
      if (!wrap) throw new Error('Their key could not be used.');
      await chatApi.inviteToGroup(api, groupId, { peerUserId: user.id, ...wrap });
      setState('sent');
    } catch (failure) {
      setError(errorMessage(failure));
      setState('idle');
    }
  };
  return (
    <Sheet title="Invite to group" onClose={onClose}>
      <p className="chat-muted">
        They must accept before they join — adding someone never puts them in the group
        automatically. Max 100 members.
      </p>
      {lookup.fields}
      <Button busy={lookup.busy} busyText="…" onClick={() => void lookup.find()}>
        Find
      </Button>
      {user ? (
        <div className="chat-found">
          <strong>{user.fullName}</strong>
          {user.username ? <span className="chat-muted">@{user.username}</span> : null}
          {memberIds.includes(user.id) ? (
            <p>Already in (or invited to) this group.</p>
          ) : !user.hasKey ? (
            <p>They need to open Chats once before they can be invited.</p>
          ) : state === 'sent' ? (
            <p>Invite sent — they'll join once they accept</p>
          ) : (
            <Button
              busy={state === 'sending'}
              busyText="Inviting…"
              disabled={!groupKey}
              onClick={() => void invite()}
            >
              Send invite
            </Button>
          )}
        </div>
      ) : null}
      {lookup.answer && !lookup.answer.found ? (
        <p>
          {lookup.answer.phone ?? lookup.query} isn't on Tawindo — invite them to the platform first
          from the Chats tab.
        </p>
      ) : null}
      <FormError message={error} />
    </Sheet>
  );
}
