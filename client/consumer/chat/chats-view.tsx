import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { readText, writeText } from '../../core/startup/stores';
import { formatDate } from '../../core/formats/date-time';
import { OutletChatsList } from '../../core/notifications/outlet-chats-list';
import { TeamChatThread } from '../../core/notifications/team-chat-thread';
import {
  openShopConversation,
  type TeamConversation,
} from '../../core/notifications/team-chat-api';
import { PhoneInput } from '../../core/formats/phone-input';
import { FormError } from '../../core/session/form-parts';
import { Avatar } from '../../core/widgets/avatar';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { SearchBox } from '../../core/widgets/search-box';
import { Segmented } from '../../core/widgets/segmented';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import {
  chatApi,
  chatKeys,
  LIST_POLL_MS,
  type ConversationRow,
  type LookupAnswer,
} from './chat-api';
import { useCart } from '../cart/cart-context';
import { lineFromProductCard } from '../cart/cart-rules';
import { useConsumerNavigationIfAny } from '../consumer-navigation';
import { firstName, megabytes, relativeTime, storageBar, timerShortLabel } from './chat-rules';
import { DisappearingSheet, StorageSheet } from './chat-sheets';
import { ConversationScreen, useConversationPreview } from './conversation-screen';
import { DriveTab } from './drive-tab';
import { GroupScreen, GroupsTab } from './groups-tab';
import { useChatKeys } from './use-chat-keys';
import './chat.css';

type ChatsTabName = 'chats' | 'outlets' | 'groups' | 'drive';

const NOTICE =
  "You're using Tawindo on this computer. New messages arrive here as well as on your phone, but chats are end-to-end encrypted with a key stored here only — anything sent before you opened chats here stays on the device that received it, and clearing this app's data deletes the key for good.";

/** The chats home: personal chats, outlet chats, groups and the drive. */
export function ChatsView() {
  const api = useApiClient();
  const cart = useCart();
  const nav = useConsumerNavigationIfAny();
  const { userId, keys, loading } = useChatKeys();
  const outletChat = nav?.outletChat ?? null;
  const [tab, setTab] = useState<ChatsTabName>(outletChat ? 'outlets' : 'chats');
  const [open, setOpen] = useState<
    | { kind: 'chat'; row: ConversationRow }
    | { kind: 'group'; id: string }
    | { kind: 'team'; conversation: TeamConversation }
    | null
  >(null);
  const noticeKey = `tw_chat_web_notice_${userId}`;
  const [noticeGone, setNoticeGone] = useState(() => readText('persistent', noticeKey) === '1');

  // Opened from "Chat with outlet": that outlet's conversation on the Outlets tab.
  const takeOutletChat = nav?.openOutletChat;
  useEffect(() => {
    if (!outletChat) return;
    takeOutletChat?.(null);
    setTab('outlets');
    openShopConversation(api, outletChat).then(
      (conversation) => setOpen({ kind: 'team', conversation }),
      () => {},
    );
  }, [api, outletChat, takeOutletChat]);

  if (loading) return <Spinner />;
  if (!keys) {
    return (
      <EmptyText icon="error">
        Chats could not open on this computer: its chat key could not be kept safely.
      </EmptyText>
    );
  }
  if (open?.kind === 'chat') {
    return (
      <ConversationScreen row={open.row} keys={keys} userId={userId} onBack={() => setOpen(null)} />
    );
  }
  if (open?.kind === 'group') {
    return (
      <GroupScreen groupId={open.id} keys={keys} userId={userId} onBack={() => setOpen(null)} />
    );
  }
  if (open?.kind === 'team') {
    const kioskId = open.conversation.kiosk?.id;
    return (
      <TeamChatThread
        conversation={open.conversation}
        onBack={() => setOpen(null)}
        onAddProduct={(card) => cart.add(lineFromProductCard(card))}
        onRestart={
          kioskId
            ? async () =>
                setOpen({ kind: 'team', conversation: await openShopConversation(api, kioskId) })
            : undefined
        }
      />
    );
  }
  return (
    <div className="chat-home">
      {!noticeGone ? (
        <div className="chat-notice">
          <p>{NOTICE}</p>
          <Button
            variant="ghost"
            className="chat-send-small"
            onClick={() => {
              writeText('persistent', noticeKey, '1');
              setNoticeGone(true);
            }}
          >
            Dismiss
          </Button>
        </div>
      ) : null}
      <Segmented
        label="Chats"
        value={tab}
        onChange={setTab}
        options={[
          { value: 'chats', label: 'Chats' },
          { value: 'outlets', label: 'Outlets' },
          { value: 'groups', label: 'Groups' },
          { value: 'drive', label: 'Drive' },
        ]}
      />
      {tab === 'chats' ? (
        <ChatsTab userId={userId} onOpen={(row) => setOpen({ kind: 'chat', row })} />
      ) : null}
      {tab === 'outlets' ? (
        <OutletChatsList onOpen={(conversation) => setOpen({ kind: 'team', conversation })} />
      ) : null}
      {tab === 'groups' ? (
        <GroupsTab keys={keys} userId={userId} onOpen={(id) => setOpen({ kind: 'group', id })} />
      ) : null}
      {tab === 'drive' ? <DriveTab /> : null}
    </div>
  );
}

function StorageCard() {
  const api = useApiClient();
  const status = useQuery({ queryKey: chatKeys.status, queryFn: () => chatApi.status(api) });
  const [open, setOpen] = useState(false);
  if (!status.data) return null;
  const s = status.data;
  const bar = storageBar(s.usedBytes, s.storageLimitBytes);
  return (
    <>
      <button type="button" className="chat-storage" onClick={() => setOpen(true)}>
        <strong>End-to-end encrypted chats</strong>
        <span>
          {megabytes(s.usedBytes)} / {s.freeMb + s.extraMb} MB
        </span>
        <div
          className={bar.warning ? 'chat-bar chat-bar-warning' : 'chat-bar'}
          role="progressbar"
          aria-valuenow={bar.percent}
          aria-valuemin={0}
          aria-valuemax={100}
          aria-label="Chat storage used"
        >
          <span style={{ width: `${bar.percent}%` }} />
        </div>
        <span className="chat-muted">
          {s.subscription
            ? `${s.subscription.plan.name} (+${s.subscription.plan.extraMb} MB) · renews by ${formatDate(s.subscription.expiresAt)}`
            : `Files up to ${s.mediaMaxMb} MB · tap for more storage`}
        </span>
      </button>
      {open ? <StorageSheet onClose={() => setOpen(false)} /> : null}
    </>
  );
}

/** The row that opens the default timer of personal chats. */
function DefaultTimerRow() {
  const api = useApiClient();
  const [open, setOpen] = useState(false);
  const settings = useQuery({
    queryKey: chatKeys.autoDelete(),
    queryFn: () => chatApi.autoDelete(api),
  });
  const hours = settings.data?.defaultHours ?? 0;
  return (
    <>
      <button type="button" className="chat-row" onClick={() => setOpen(true)}>
        <span className="chat-row-main">Disappearing messages</span>
        <span className="chat-muted">{hours > 0 ? timerShortLabel(hours) : 'Off'}</span>
        <span aria-hidden>›</span>
      </button>
      {open ? <DisappearingSheet onClose={() => setOpen(false)} /> : null}
    </>
  );
}

function ChatsTab({ userId, onOpen }: { userId: string; onOpen: (row: ConversationRow) => void }) {
  const api = useApiClient();
  const [search, setSearch] = useState('');
  const [starting, setStarting] = useState(false);
  const rows = useQuery({
    queryKey: chatKeys.conversations,
    queryFn: () => chatApi.conversations(api),
    refetchInterval: LIST_POLL_MS,
  });
  const needle = search.trim().toLowerCase();
  const list = (rows.data ?? []).filter(
    (r) =>
      !needle ||
      r.peer.fullName.toLowerCase().includes(needle) ||
      (r.peer.username ?? '').toLowerCase().includes(needle),
  );
  return (
    <>
      <StorageCard />
      <DefaultTimerRow />
      <Button icon="chat" onClick={() => setStarting(true)}>
        New chat
      </Button>
      <SearchBox
        value={search}
        onChange={setSearch}
        placeholder="Search chats…"
        label="Search chats"
      />
      {rows.isPending ? (
        <Spinner />
      ) : list.length === 0 ? (
        <EmptyText>
          {needle
            ? 'No chats match your search.'
            : "No chats yet — start one with a friend's phone number or @username."}
        </EmptyText>
      ) : (
        <ul className="chat-rows">
          {list.map((row) => (
            <ConversationListRow
              key={row.id}
              row={row}
              userId={userId}
              onOpen={() => onOpen(row)}
            />
          ))}
        </ul>
      )}
      {starting ? <NewChatSheet onClose={() => setStarting(false)} onOpened={onOpen} /> : null}
    </>
  );
}

function ConversationListRow({
  row,
  userId,
  onOpen,
}: {
  row: ConversationRow;
  userId: string;
  onOpen: () => void;
}) {
  const preview = useConversationPreview(row, userId);
  return (
    <li>
      <button type="button" className="chat-row" onClick={onOpen}>
        <Avatar src={row.peer.avatarUrl} name={row.peer.fullName} />
        <span className="chat-row-main">
          <strong>{row.peer.fullName}</strong>
          <span className="chat-muted">{preview}</span>
        </span>
        <span className="chat-row-side">
          <span className="chat-muted">
            {relativeTime(row.lastMessageAt, Date.now(), (d) => formatDate(d))}
          </span>
          {row.unread ? <span className="chat-unread">{row.unread}</span> : null}
        </span>
      </button>
    </li>
  );
}

/** Finds a person by phone number or @username. */
export function useLookup() {
  const api = useApiClient();
  const [mode, setMode] = useState<'phone' | 'username'>('phone');
  const [q, setQ] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [answer, setAnswer] = useState<LookupAnswer | null>(null);
  const find = async () => {
    if (!q.trim()) return;
    setBusy(true);
    setError('');
    setAnswer(null);
    try {
      setAnswer(
        await chatApi.lookup(
          api,
          mode === 'username' ? `@${q.trim().replace(/^@/, '')}` : q.trim(),
        ),
      );
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };
  const fields = (
    <>
      <Segmented
        label="Find by"
        role="radio"
        value={mode}
        onChange={(m) => {
          setMode(m);
          setQ('');
          setAnswer(null);
        }}
        options={[
          { value: 'phone', label: 'Phone number' },
          { value: 'username', label: '@ Username' },
        ]}
      />
      {mode === 'phone' ? (
        <div
          onKeyDown={(e) => {
            if (e.key === 'Enter') void find();
          }}
        >
          <PhoneInput aria-label="Phone number" value={q} onChange={setQ} />
        </div>
      ) : (
        <TextInput
          aria-label="Username"
          placeholder="@wanjiru"
          value={q}
          onChange={(e) => setQ(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void find();
          }}
        />
      )}
      <FormError message={error} />
    </>
  );
  return { fields, find, busy, answer, query: q, setQ };
}

function NewChatSheet({
  onClose,
  onOpened,
}: {
  onClose: () => void;
  onOpened: (row: ConversationRow) => void;
}) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const lookup = useLookup();
  const [opening, setOpening] = useState(false);
  const [inviting, setInviting] = useState<'idle' | 'sending' | 'sent'>('idle');
  const [error, setError] = useState('');
  const user = lookup.answer?.user;
  const start = async () => {
    if (!user) return;
    setOpening(true);
    setError('');
    try {
      const row = await chatApi.startConversation(api, user.id);
      await queryClient.invalidateQueries({ queryKey: chatKeys.conversations });
      onClose();
      onOpened(row);
    } catch (failure) {
      setError(errorMessage(failure));
      setOpening(false);
    }
  };
  const invite = async () => {
    setInviting('sending');
    setError('');
    try {
      await chatApi.invite(api, lookup.answer?.phone ?? lookup.query);
      setInviting('sent');
    } catch (failure) {
      setError(errorMessage(failure));
      setInviting('idle');
    }
  };
  return (
    <Sheet title="New chat" onClose={onClose}>
      {lookup.fields}
      <Button busy={lookup.busy} busyText="Searching…" onClick={() => void lookup.find()}>
        Find
      </Button>
      {user ? (
        <div className="chat-found">
          <Avatar src={user.avatarUrl} name={user.fullName} />
          <strong>{user.fullName}</strong>
          {user.username ? <span className="chat-muted">@{user.username}</span> : null}
          {!user.hasKey ? (
            <p className="chat-muted">
              They haven't opened Chats yet — you can start the chat, and they'll see it once they
              do.
            </p>
          ) : null}
          <Button busy={opening} busyText="Opening…" onClick={() => void start()}>
            Chat with {firstName(user.fullName)}
          </Button>
        </div>
      ) : null}
      {lookup.answer && !lookup.answer.found ? (
        <div className="chat-found">
          <p>{lookup.answer.phone ?? lookup.query} isn't on Tawindo yet.</p>
          <p className="chat-muted">
            Invite them — the SMS includes your referral code, so you both earn rewards when they
            join.
          </p>
          {inviting === 'sent' ? (
            <p>Invite sent with your referral code</p>
          ) : (
            <Button busy={inviting === 'sending'} busyText="Sending…" onClick={() => void invite()}>
              Invite to Tawindo
            </Button>
          )}
        </div>
      ) : null}
      <FormError message={error} />
    </Sheet>
  );
}
