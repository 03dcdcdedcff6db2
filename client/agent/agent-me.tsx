import { useState } from 'react';
import { errorMessage } from '../core/api/api-error';
import { formatDate } from '../core/formats/date-time';
import { useSession } from '../core/session/session-context';
import { ConsoleMe, type ConsoleMeEntry } from '../core/settings/console-frame';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { Field } from '../core/widgets/field';
import { Spinner } from '../core/widgets/spinner';
import { TextInput } from '../core/widgets/text-input';
import {
  useAcceptAgreement,
  useAgentIdentity,
  useAgentProfile,
  useAgreement,
  useSetWeightLimit,
  type AgentProfile,
} from './agent-api';
import { useAgentNavigation } from './agent-navigation';
import { functionsOf, loadPercent } from './agent-rules';

function TripLoad({ profile }: { profile: AgentProfile }) {
  const save = useSetWeightLimit();
  const [value, setValue] = useState('');
  const [error, setError] = useState<string | null>(null);
  const percent = loadPercent(profile.currentLoadKg, profile.maxWeightKg);
  return (
    <Card className="agent-card">
      <p className="agent-strong">Trip load</p>
      <p>
        {profile.currentLoadKg ?? 0} / {profile.maxWeightKg ?? '—'} kg
      </p>
      <div
        className={percent >= 100 ? 'agent-bar agent-bar-full' : 'agent-bar'}
        role="progressbar"
        aria-label="Trip load"
        aria-valuenow={percent}
        aria-valuemin={0}
        aria-valuemax={100}
      >
        <span style={{ width: `${percent}%` }} />
      </div>
      <Field label="Max weight I'll carry per trip (kg)">
        <TextInput
          value={value}
          inputMode="decimal"
          placeholder={String(profile.maxWeightKg ?? 25)}
          onChange={(e) => {
            setValue(e.target.value);
            setError(null);
          }}
        />
      </Field>
      <Button
        disabled={value.trim() === ''}
        busy={save.isPending}
        onClick={() =>
          save.mutate(Number(value.replace(',', '.')), {
            onSuccess: () => setValue(''),
            onError: (e) => setError(errorMessage(e)),
          })
        }
      >
        Save
      </Button>
      {error ? (
        <p className="agent-error" role="alert">
          {error}
        </p>
      ) : null}
    </Card>
  );
}

/** "Me": who the agent is, the trip load and the way to the agent's other screens. */
export function AgentMe() {
  const { openSub } = useAgentNavigation();
  const { profile: user, logout } = useSession();
  const profile = useAgentProfile().data;
  const agreement = useAgreement().data;
  const identity = useAgentIdentity().data;
  if (!profile) return <Spinner />;
  const functions = functionsOf(profile);
  const delivers = functions.includes('delivery');
  const vehicle = profile.vehicle;
  const vehicleLine = vehicle
    ? [vehicle.silhouette, vehicle.description || vehicle.typeName, vehicle.registration]
        .filter(Boolean)
        .join(' ')
    : null;
  const entries: ConsoleMeEntry[] = [
    ...(delivers
      ? [{ icon: 'motorbike' as const, label: 'My vehicle', onOpen: () => openSub('vehicle') }]
      : []),
    {
      icon: 'signature',
      label: 'Agent agreement',
      note: agreement && !agreement.accepted ? 'Action needed' : null,
      onOpen: () => openSub('agreement'),
    },
    {
      icon: 'id-card',
      label: 'My ID',
      note: identity?.blocked
        ? 'Jobs stopped'
        : identity && !identity.verified
          ? 'Action needed'
          : null,
      onOpen: () => openSub('my-id'),
    },
  ];
  return (
    <ConsoleMe
      entries={entries}
      onSettings={() => openSub('settings')}
      onSignOut={() => void logout()}
    >
      <Card className="agent-card">
        <p className="agent-strong">{user?.fullName}</p>
        <p className="agent-muted">
          {user?.phone} · {profile.code}
        </p>
        <p>
          <span className="agent-badge">{profile.status}</span>{' '}
          {functions.map((f) => (
            <span key={f} className="agent-badge">
              {f}
            </span>
          ))}
        </p>
        {profile.region?.name ? <p>{profile.region.name}</p> : null}
        {typeof profile.rating === 'number' ? <p>★ {profile.rating.toFixed(1)}</p> : null}
        {delivers && vehicleLine ? (
          <button type="button" className="agent-link" onClick={() => openSub('vehicle')}>
            {vehicleLine}
          </button>
        ) : null}
        {profile.lead ? (
          <p className="agent-muted">
            Reports to lead {profile.lead.user?.fullName ?? ''} ({profile.lead.code ?? ''})
          </p>
        ) : null}
      </Card>
      {delivers ? <TripLoad profile={profile} /> : null}
    </ConsoleMe>
  );
}

/** The agent agreement: its terms, and accepting the version shown. */
export function AgreementScreen() {
  const agreement = useAgreement();
  const accept = useAcceptAgreement();
  const [error, setError] = useState<string | null>(null);
  const data = agreement.data;
  if (!data) return agreement.isError ? <p>{errorMessage(agreement.error)}</p> : <Spinner />;
  return (
    <div className="agent-view">
      {data.summary ? <p>{data.summary}</p> : null}
      {(data.sections ?? []).map((section) => (
        <section key={section.title} className="agent-section">
          <h3>{section.title}</h3>
          <ul>
            {section.items.map((item) => (
              <li key={item}>{item}</li>
            ))}
          </ul>
        </section>
      ))}
      <p className="agent-muted">Version {data.version}</p>
      {data.accepted ? (
        <p>
          You accepted these terms
          {data.acceptedAt ? ` on ${formatDate(data.acceptedAt)}` : ''}. They apply for as long as
          you work through Tawindo.
        </p>
      ) : (
        <>
          <Button
            busy={accept.isPending}
            busyText="Saving…"
            onClick={() =>
              accept.mutate(data.version, { onError: (e) => setError(errorMessage(e)) })
            }
          >
            I have read these and I accept them
          </Button>
          {error ? (
            <p className="agent-error" role="alert">
              {error}
            </p>
          ) : null}
        </>
      )}
    </div>
  );
}
