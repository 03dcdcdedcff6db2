import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { formatDate } from '../../core/formats/date-time';
import { formatNumber } from '../../core/formats/money';
import { FormError } from '../../core/session/form-parts';
import { Avatar } from '../../core/widgets/avatar';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { chatApi, chatKeys, type GroupMember } from './chat-api';
import { firstName, megabytes, TIMER_OPTIONS, timerShortLabel } from './chat-rules';

// The chats' settings sheets: disappearing messages, chat storage and a group's members.

export const memberCount = (n: number) => `${n} ${n === 1 ? 'member' : 'members'}`;

/** The timer of a chat (or the default for personal chats when no chat is given). */
export function DisappearingSheet({
  conversation,
  onClose,
}: {
  conversation?: { id: string; peerName: string };
  onClose: () => void;
}) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const settings = useQuery({
    queryKey: chatKeys.autoDelete(conversation?.id),
    queryFn: () => chatApi.autoDelete(api, conversation?.id),
  });
  const [applyToAll, setApplyToAll] = useState(false);
  const [saving, setSaving] = useState<number | null>(null);
  const [error, setError] = useState('');
  const data = settings.data;
  const current = conversation
    ? (data?.conversationHours ?? data?.defaultHours ?? 0)
    : (data?.defaultHours ?? 0);
  const following = conversation && data && data.conversationHours == null && data.defaultHours > 0;

  const choose = async (hours: number) => {
    setSaving(hours);
    setError('');
    try {
      await chatApi.setAutoDelete(
        api,
        conversation ? { hours, conversationId: conversation.id } : { hours, applyToAll },
      );
      // The default reaches every chat that follows it.
      await queryClient.invalidateQueries({ queryKey: chatKeys.autoDelete() });
      setSaving(null);
      onClose();
    } catch (failure) {
      setError(errorMessage(failure));
      setSaving(null);
    }
  };

  return (
    <Sheet title="Disappearing messages" onClose={onClose}>
      <p className="chat-muted">
        {conversation
          ? `Messages YOU send to ${firstName(conversation.peerName)} delete themselves from both phones after this long. Their messages follow whatever they have chosen.`
          : 'The default for your personal chats. Messages you send delete themselves from both phones after this long.'}{' '}
        Group chats and outlet chats are never affected.
      </p>
      {following ? (
        <p>Following your account default ({timerShortLabel(data.defaultHours)}).</p>
      ) : null}
      {settings.isPending ? (
        <Spinner />
      ) : (
        <ul className="chat-rows" aria-label="Timer">
          {TIMER_OPTIONS.map((o) => (
            <li key={o.hours}>
              <button
                type="button"
                className="chat-row"
                aria-pressed={o.hours === current}
                disabled={saving !== null}
                onClick={() => void choose(o.hours)}
              >
                <span className="chat-row-main">{o.label}</span>
                {saving === o.hours ? '…' : o.hours === current ? <span>on</span> : null}
              </button>
            </li>
          ))}
        </ul>
      )}
      {!conversation ? (
        <label className="chat-check">
          <input
            type="checkbox"
            checked={applyToAll}
            onChange={(e) => setApplyToAll(e.target.checked)}
          />{' '}
          Apply to every chat, including ones I set separately
        </label>
      ) : null}
      <FormError message={error} />
    </Sheet>
  );
}

/** "Chat storage": what is used, what the allowance is, and the plans that add space. */
export function StorageSheet({ onClose }: { onClose: () => void }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const status = useQuery({ queryKey: chatKeys.status, queryFn: () => chatApi.status(api) });
  const [buying, setBuying] = useState<string | null>(null);
  const [instructions, setInstructions] = useState('');
  const [error, setError] = useState('');
  const s = status.data;

  const buy = async (planId: string) => {
    setBuying(planId);
    setError('');
    setInstructions('');
    try {
      const answer = await chatApi.subscribe(api, planId);
      setInstructions(answer?.instructions ?? '');
      await queryClient.invalidateQueries({ queryKey: chatKeys.status });
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBuying(null);
    }
  };

  return (
    <Sheet title="Chat storage" onClose={onClose}>
      {!s ? (
        <Spinner />
      ) : (
        <>
          <p>
            <strong>
              {megabytes(s.usedBytes)} MB used of {s.freeMb + s.extraMb} MB
            </strong>
          </p>
          <p className="chat-muted">
            Free allowance: {s.freeMb} MB
            {s.extraMb > 0 ? ` · subscription: +${s.extraMb} MB` : ''}. Chats, group chats and Drive
            files all share this space — deleting frees it. Files up to {s.mediaMaxMb} MB
            {!s.subscribed ? ` (${s.mediaMaxMbSubscribed} MB with a subscription)` : ''}.
          </p>
          {s.plans.length === 0 ? (
            <EmptyText>No storage plans on offer right now.</EmptyText>
          ) : (
            <ul className="chat-rows" aria-label="Storage plans">
              {s.plans.map((p) => (
                <li key={p.id} className="chat-row">
                  <span className="chat-row-main">
                    <strong>{p.name}</strong>
                    <span className="chat-muted">
                      +{p.extraMb} MB · files up to {s.mediaMaxMbSubscribed} MB · {p.billingPeriod}
                    </span>
                    {p.description ? <span className="chat-muted">{p.description}</span> : null}
                  </span>
                  <span>KES {formatNumber(p.price)}</span>
                  <Button
                    className="chat-send-small"
                    busy={buying === p.id}
                    busyText="…"
                    disabled={buying !== null}
                    onClick={() => void buy(p.id)}
                  >
                    Buy
                  </Button>
                </li>
              ))}
            </ul>
          )}
          {instructions ? <p className="chat-notice">{instructions}</p> : null}
          <FormError message={error} />
        </>
      )}
    </Sheet>
  );
}

function memberSince(m: GroupMember): string {
  if (m.status === 'invited') {
    const by = m.invitedBy ? ` · by ${firstName(m.invitedBy.fullName)}` : ' · started the group';
    return `Invited ${m.invitedAt ? formatDate(m.invitedAt) : '—'}${by}`;
  }
  const by = m.invitedBy ? ` · by ${firstName(m.invitedBy.fullName)}` : ' · started the group';
  return `${m.joinedAt ? `Joined ${formatDate(m.joinedAt)}` : '—'}${by}`;
}

/** A group's members and invitees; an admin makes members admins or steps one down. */
export function MembersSheet({ groupId, onClose }: { groupId: string; onClose: () => void }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const list = useQuery({
    queryKey: chatKeys.groupMembers(groupId),
    queryFn: () => chatApi.members(api, groupId),
  });
  const [saving, setSaving] = useState<string | null>(null);
  const [error, setError] = useState('');
  const data = list.data;
  const admin = data?.myRole === 'admin';

  const setRole = async (m: GroupMember, role: 'admin' | 'member') => {
    setSaving(m.userId);
    setError('');
    try {
      await chatApi.setRole(api, groupId, m.userId, role);
      await queryClient.invalidateQueries({ queryKey: chatKeys.groupMembers(groupId) });
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setSaving(null);
    }
  };

  return (
    <Sheet title="Members" onClose={onClose}>
      {!data ? (
        list.isError ? (
          <FormError message={errorMessage(list.error)} />
        ) : (
          <Spinner />
        )
      ) : (
        <>
          <p className="chat-muted">
            {memberCount(data.memberCount)}
            {admin ? ' · you administer this group' : ''}
          </p>
          <FormError message={error} />
          <ul className="chat-rows" aria-label="Members">
            {data.members.map((m) => (
              <li key={m.userId} className="chat-row">
                <Avatar src={m.avatarUrl} name={m.fullName} size="small" />
                <span className="chat-row-main">
                  <strong>
                    {m.fullName}
                    {m.isMe ? ' (you)' : ''}
                  </strong>
                  <span>
                    {m.role === 'admin' ? <span className="chat-tag">admin</span> : null}
                    {m.status === 'invited' ? <span className="chat-tag">invited</span> : null}
                  </span>
                  <span className="chat-muted">{memberSince(m)}</span>
                </span>
                {admin && m.status === 'active' ? (
                  <Button
                    variant="ghost"
                    className="chat-send-small"
                    busy={saving === m.userId}
                    busyText="…"
                    disabled={saving !== null}
                    onClick={() => void setRole(m, m.role === 'admin' ? 'member' : 'admin')}
                  >
                    {m.role === 'admin' ? 'Step down' : 'Make admin'}
                  </Button>
                ) : null}
              </li>
            ))}
          </ul>
        </>
      )}
    </Sheet>
  );
}
