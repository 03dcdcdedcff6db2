import { useState } from 'react';
import { errorMessage } from '../api/api-error';
import { useMutate } from '../api/query';
import { Button } from '../widgets/button';
import { Field } from '../widgets/field';
import { Icon, type IconName } from '../widgets/icon';
import { SearchableChoice } from '../widgets/searchable-choice';
import { TextInput } from '../widgets/text-input';
import {
  addTown,
  counterAccountKeys,
  inviteMember,
  removeMember,
  removeTown,
  saveNeighborhood,
  subscribe,
  useNeighborhoodOptions,
  useOutletPlace,
  useRetailerTeam,
  useSubscription,
  useTowns,
  type SubscriptionState,
} from './counter-account-api';
import {
  capacityCaption,
  lastActiveText,
  meterState,
  planUnits,
  territoryCaption,
  townsOutside,
  type Meter,
} from './counter-settings-rules';
import { DigitsInput, ErrorLine, Section, SuccessLine } from './settings-parts';
import './counter-sections.css';

export function NeighborhoodSection() {
  const place = useOutletPlace();
  const options = useNeighborhoodOptions();
  const [choice, setChoice] = useState<string | null>(null);
  const [message, setMessage] = useState('');
  const save = useMutate(saveNeighborhood, [counterAccountKeys.me], {
    onSuccess: (answer) => {
      setChoice(null);
      setMessage(answer?.pendingNeighborhood ? 'Submitted for admin approval.' : 'Saved.');
    },
  });
  const current = place.data?.neighborhood?.id ?? null;
  const pending = place.data?.pendingNeighborhood;
  const shown = choice ?? current;
  return (
    <Section title="Neighborhood">
      <p className="settings-note">
        The area your outlet serves. This decides which wholesalers distributing campaign products
        appear as nearby distributors for you.
      </p>
      {pending ? (
        <p className="settings-note">
          Move to <strong>{pending.name}</strong> · {pending.town?.name} is awaiting admin approval
          (it&apos;s in a different town). Your outlet stays in its current area until then.
        </p>
      ) : null}
      <Field label="Neighborhood">
        <SearchableChoice
          options={(options.data ?? []).map((o) => ({ value: o.id, label: o.label }))}
          value={shown}
          onChange={(value) => {
            setChoice(value);
            setMessage('');
          }}
          title="Outlet neighborhood"
          placeholder="Select…"
          searchPlaceholder="Search area, town or county…"
          emptyText="No area matches that search"
        />
      </Field>
      <ErrorLine message={save.error ? errorMessage(save.error) : ''} />
      <SuccessLine message={message} />
      <Button
        busy={save.isPending}
        busyText="Saving…"
        disabled={!choice || choice === current}
        onClick={() => choice && save.mutate(choice)}
      >
        Save neighborhood
      </Button>
    </Section>
  );
}

function MeterRow({
  label,
  icon,
  meter,
  caption,
}: {
  label: string;
  icon: IconName;
  meter: Meter;
  caption: string;
}) {
  const state = meterState(meter.used, meter.limit);
  return (
    <div className="counter-meter">
      <div className="counter-meter-head">
        <span>
          <Icon name={icon} decorative /> {label}
        </span>
        <span className={state.full ? 'counter-meter-count is-full' : 'counter-meter-count'}>
          {meter.used} / {meter.limit}
        </span>
      </div>
      <div
        className="counter-meter-bar"
        role="meter"
        aria-label={label}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={state.percent}
        data-tone={state.tone}
      >
        <span style={{ width: `${state.percent}%` }} />
      </div>
      <p className="settings-note">{caption}</p>
    </div>
  );
}

function WhereYouSell({ state }: { state: SubscriptionState }) {
  const { territory } = state;
  const [town, setTown] = useState<string | null>(null);
  const room = territory.used < territory.limit;
  const towns = useTowns(room);
  const add = useMutate(addTown, [counterAccountKeys.subscription], {
    onSuccess: () => setTown(null),
  });
  const remove = useMutate(removeTown, [counterAccountKeys.subscription]);
  const n = territory.county.townCount;
  const offered = townsOutside(towns.data?.data ?? [], territory.county.id);
  return (
    <div className="counter-where">
      <p className="counter-where-title">
        <Icon name="map" decorative /> Where you sell
      </p>
      <p>
        All {n} {n === 1 ? 'town' : 'towns'} in <strong>{territory.county.name}</strong>, and any
        customer within <strong>{territory.serveRadiusKm} km</strong> of you even across the county
        line — included with your shop, nothing to pay.
      </p>
      {territory.towns.length > 0 ? (
        <ul className="counter-chips">
          {territory.towns.map((t) => (
            <li key={t.id} className="counter-chip">
              {t.name}
              <button
                type="button"
                aria-label={`Remove ${t.name}`}
                disabled={remove.isPending}
                onClick={() => remove.mutate(t.id)}
              >
                ×
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      {room ? (
        <div className="counter-where-add">
          <SearchableChoice
            options={offered.map((t) => ({ value: t.id, label: t.label }))}
            value={town}
            onChange={setTown}
            placeholder={`Add a town outside ${territory.county.name}…`}
          />
          <Button
            variant="ghost"
            busy={add.isPending}
            disabled={!town}
            onClick={() => town && add.mutate(town)}
          >
            Add
          </Button>
        </div>
      ) : null}
      <ErrorLine message={add.error ? errorMessage(add.error) : ''} />
    </div>
  );
}

const KIND_ICON: Record<string, IconName> = { storage: 'parcel', team: 'staff', territory: 'map' };

export function SubscriptionsSection() {
  const query = useSubscription();
  const [payVia, setPayVia] = useState<'mpesa' | 'wallet'>('mpesa');
  const [result, setResult] = useState<{ text: string; failed: boolean } | null>(null);
  const buy = useMutate(subscribe, [counterAccountKeys.subscription], {
    onSuccess: (answer) =>
      setResult({
        text: `${answer?.instructions ?? ''}${answer?.simulated ? ' (dev: simulated)' : ''}`,
        failed: false,
      }),
    onError: (error) => setResult({ text: errorMessage(error), failed: true }),
  });
  const state = query.data;
  if (!state) return null;
  return (
    <Section title="Subscriptions">
      <MeterRow
        label="Local products"
        icon="parcel"
        meter={state.storage}
        caption={capacityCaption(state.storage)}
      />
      <MeterRow
        label="Sub-admin seats"
        icon="staff"
        meter={state.team}
        caption={capacityCaption(state.team)}
      />
      <MeterRow
        label="Towns beyond your county"
        icon="map"
        meter={state.territory}
        caption={territoryCaption(state.territory, state.territory.county.name)}
      />
      <WhereYouSell state={state} />
      <div className="counter-pay" role="radiogroup" aria-label="Pay with">
        <span>Pay with</span>
        {(
          [
            ['mpesa', 'M-Pesa', 'phone-push'],
            ['wallet', `Wallet (KES ${state.walletBalance})`, 'money-bag'],
          ] as const
        ).map(([value, label, icon]) => (
          <button
            key={value}
            type="button"
            role="radio"
            aria-checked={payVia === value}
            className={payVia === value ? 'counter-pay-choice is-chosen' : 'counter-pay-choice'}
            onClick={() => setPayVia(value)}
          >
            <Icon name={icon} decorative /> {label}
          </button>
        ))}
      </div>
      {state.plans.length === 0 ? (
        <p className="settings-note">No plans available yet.</p>
      ) : (
        <ul className="counter-plans">
          {state.plans.map((plan) => (
            <li key={plan.id} className="counter-plan">
              <span>
                <Icon name={KIND_ICON[plan.kind] ?? 'tag'} decorative /> {plan.name}
              </span>
              <span className="settings-note">
                {planUnits(plan.kind, plan.units)} · KES{plan.price}/{plan.billingPeriod} · paid
                upfront
              </span>
              <Button
                variant="ghost"
                disabled={buy.isPending}
                onClick={() => {
                  setResult(null);
                  buy.mutate({ planId: plan.id, payVia });
                }}
              >
                Subscribe
              </Button>
            </li>
          ))}
        </ul>
      )}
      {result ? (
        result.failed ? (
          <ErrorLine message={result.text} />
        ) : (
          <p className="settings-success" role="status">
            <Icon name="phone-push" decorative /> {result.text}
          </p>
        )
      ) : null}
    </Section>
  );
}

export function RetailerTeamSection({ mayManage }: { mayManage: boolean }) {
  const team = useRetailerTeam();
  const [username, setUsername] = useState('');
  const [pin, setPin] = useState('');
  const [done, setDone] = useState('');
  const remove = useMutate(removeMember, [
    counterAccountKeys.team,
    counterAccountKeys.subscription,
  ]);
  const invite = useMutate(
    inviteMember,
    [counterAccountKeys.team, counterAccountKeys.subscription],
    {
      onSuccess: () => {
        setUsername('');
        setPin('');
        setDone('✓ Sub-admin added');
      },
    },
  );
  return (
    <Section title="Retailer team">
      <ErrorLine message={team.error ? errorMessage(team.error) : ''} />
      <ul className="counter-team">
        {(team.data ?? []).map((member) => (
          <li key={member.userRoleId} className="counter-member">
            <span className="counter-member-name">
              {member.name}
              {member.username ? <span className="settings-note"> @{member.username}</span> : null}
            </span>
            <span
              className={
                member.role === 'owner' ? 'settings-tag counter-owner-tag' : 'settings-tag'
              }
            >
              {member.role}
            </span>
            <span className="settings-note">{lastActiveText(member)}</span>
            {mayManage && member.role === 'sub-admin' ? (
              <Button
                variant="ghost"
                className="settings-inline-button"
                disabled={remove.isPending}
                aria-label={`Remove ${member.name ?? member.username ?? ''}`}
                onClick={() => remove.mutate(member.userRoleId)}
              >
                Remove
              </Button>
            ) : null}
          </li>
        ))}
      </ul>
      {mayManage ? (
        <div className="settings-form">
          <p className="settings-note">
            Invite a user by their username — they can run the whole outlet except its settings.
          </p>
          <Field label="Username">
            <TextInput
              value={username}
              maxLength={30}
              placeholder="username, e.g. wanjiru254"
              onChange={(event) => {
                setUsername(
                  event.target.value
                    .toLowerCase()
                    .replace(/[^a-z0-9]/g, '')
                    .slice(0, 30),
                );
                setDone('');
              }}
            />
          </Field>
          <Field label="Your PIN">
            <DigitsInput value={pin} onChange={setPin} max={6} placeholder="Your account PIN" />
          </Field>
          <ErrorLine message={invite.error ? errorMessage(invite.error) : ''} />
          <SuccessLine message={done} />
          <Button
            busy={invite.isPending}
            busyText="…"
            disabled={username.length < 3 || pin.length < 4}
            onClick={() => invite.mutate({ username, pin })}
          >
            Invite
          </Button>
        </div>
      ) : (
        <p className="settings-note">
          Only the retailer owner can manage the team or change settings.
        </p>
      )}
    </Section>
  );
}
