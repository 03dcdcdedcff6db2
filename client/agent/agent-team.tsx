import { useState } from 'react';
import { errorMessage } from '../core/api/api-error';
import { useCurrency } from '../core/formats/currency';
import { FormError } from '../core/session/form-parts';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { EmptyText } from '../core/widgets/empty-text';
import { Field } from '../core/widgets/field';
import { Spinner } from '../core/widgets/spinner';
import { StatTile } from '../core/widgets/stat-tile';
import { TextInput } from '../core/widgets/text-input';
import { useOnboardAgent, useRegions, useTeam } from './field-api';
import { memberFunctions } from './field-rules';
import { FieldSelect } from '../core/widgets/field-select';

/** Team (leads): the team's figures, onboarding an agent, and the members. */
export function AgentTeam() {
  const team = useTeam();
  const { price } = useCurrency();
  const [onboarding, setOnboarding] = useState(false);
  if (team.isPending) return <Spinner label="Loading your team" />;
  if (team.isError)
    return (
      <EmptyText icon="warning">{errorMessage(team.error, 'Could not load your team')}</EmptyText>
    );
  const summary = team.data.summary ?? {};
  const members = team.data.members ?? [];
  return (
    <div className="agent-view">
      <div className="agent-figures">
        <StatTile label="My overrides" value={price(summary.overrideEarned ?? 0)} />
        <StatTile label="My commissions" value={price(summary.ownCommission ?? 0)} />
        <StatTile label="Team agents" value={summary.teamSize ?? 0} />
        <StatTile label="Team retailers" value={summary.teamKiosksOnboarded ?? 0} />
      </div>
      <Button variant="ghost" onClick={() => setOnboarding(!onboarding)}>
        {onboarding ? 'Close' : '+ Onboard an agent'}
      </Button>
      {onboarding ? <OnboardAgentForm onDone={() => setOnboarding(false)} /> : null}
      <section className="agent-section">
        <h2>My team</h2>
        {members.length === 0 ? (
          <EmptyText>
            No agents yet — onboard your first Delivery or Sales agent above. Platform admin
            approves each one.
          </EmptyText>
        ) : (
          <ul className="agent-list">
            {members.map((m) => (
              <li key={m.id}>
                <Card className="agent-card">
                  <p className="agent-strong">{m.name}</p>
                  <p className="agent-muted">
                    {m.code} · {memberFunctions(m.functions)}
                  </p>
                  <span className="agent-badge">{m.status}</span>
                  <div className="agent-figures">
                    <StatTile label="Retailers" value={m.kiosksOnboarded ?? 0} />
                    <StatTile label="Redeemed" value={price(m.redemptionVolume ?? 0)} />
                    <StatTile label="My override" value={price(m.myOverride ?? 0)} />
                  </div>
                </Card>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}

function OnboardAgentForm({ onDone }: { onDone: () => void }) {
  const regions = useRegions(true);
  const onboard = useOnboardAgent();
  const [phone, setPhone] = useState('+254');
  const [name, setName] = useState('');
  const [region, setRegion] = useState('');
  const [functions, setFunctions] = useState<string[]>(['sales']);
  const [error, setError] = useState('');
  const ready =
    phone.trim().length >= 10 && name.trim() !== '' && region !== '' && functions.length > 0;
  const toggle = (f: string, on: boolean) =>
    setFunctions((list) =>
      on ? [...list.filter((x) => x !== f), f] : list.filter((x) => x !== f),
    );

  return (
    <Card className="agent-card">
      <p className="agent-muted">
        The new agent is submitted for platform-admin approval — they'll get an SMS once approved.
      </p>
      <Field label="Phone">
        <TextInput
          type="tel"
          value={phone}
          placeholder="+2547…"
          onChange={(event) => setPhone(event.target.value)}
        />
      </Field>
      <Field label="Full name">
        <TextInput
          value={name}
          placeholder="Wanjiku Kamau"
          onChange={(event) => setName(event.target.value)}
        />
      </Field>
      <Field label="Region">
        <FieldSelect value={region} onChange={setRegion}>
          <option value="">Select a region…</option>
          {(regions.data ?? []).map((r) => (
            <option key={r.id} value={r.id}>
              {r.name}
            </option>
          ))}
        </FieldSelect>
      </Field>
      <fieldset className="agent-functions">
        <legend>Functions</legend>
        {['delivery', 'sales'].map((f) => (
          <label key={f} className="agent-tick">
            <input
              type="checkbox"
              checked={functions.includes(f)}
              onChange={(event) => toggle(f, event.target.checked)}
            />
            {f}
          </label>
        ))}
      </fieldset>
      <FormError message={error} />
      <Button
        disabled={!ready || onboard.isPending}
        onClick={() => {
          setError('');
          onboard.mutate(
            { phone: phone.trim(), fullName: name.trim(), regionId: region, functions },
            {
              onSuccess: onDone,
              onError: (e) => setError(errorMessage(e, 'Could not onboard the agent')),
            },
          );
        }}
      >
        {onboard.isPending ? 'Submitting…' : 'Submit for approval'}
      </Button>
    </Card>
  );
}
