import { useState } from 'react';
import { errorMessage } from '../core/api/api-error';
import { useSubmissionKey } from '../core/api/submission-key';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { EmptyText } from '../core/widgets/empty-text';
import { Field } from '../core/widgets/field';
import { Icon } from '../core/widgets/icon';
import { Segmented } from '../core/widgets/segmented';
import { Spinner } from '../core/widgets/spinner';
import {
  useAvailableAgents,
  useAwaitingDispatch,
  useDispatch,
  useOutbound,
  useRoutes,
  useVehicles,
  type DispatchRequest,
} from './hub-api';
import { SelectableRow, Select } from './hub-parts';
import { agentLabel, dispatchLabel, toggled, vehicleLabel } from './hub-rules';
import { FormError } from '../core/session/form-parts';

type DispatchMode = 'fleet' | 'agent';

const MODES = [
  { value: 'fleet', label: 'Fleet (node → node)', icon: 'truck' },
  { value: 'agent', label: 'Agent (last mile)', icon: 'rider' },
] as const;

/** Sending parcels out: onto a fleet vehicle's lane, or to a rider for the last mile. */
export function HubDispatch() {
  const [mode, setMode] = useState<DispatchMode>('fleet');
  return (
    <div className="hub-tab">
      <Segmented<DispatchMode> options={MODES} value={mode} onChange={setMode} label="Dispatch" />
      {mode === 'fleet' ? <FleetDispatch /> : <LastMileDispatch />}
    </div>
  );
}

/** One dispatch submission: its key, pending flag, error and how many went out. */
function useDispatchSubmission() {
  const dispatch = useDispatch();
  const submission = useSubmissionKey();
  const [error, setError] = useState('');
  const [sent, setSent] = useState<number | null>(null);
  const send = (request: DispatchRequest) => {
    setError('');
    dispatch.mutate(
      { request, key: submission.for(request) },
      {
        onSuccess: () => {
          submission.done();
          setSent(request.parcelIds.length);
        },
        onError: (failure) => setError(errorMessage(failure)),
      },
    );
  };
  return { send, pending: dispatch.isPending, error, sent, clear: () => setSent(null) };
}

function DoneCard({ title, text, onDone }: { title: string; text: string; onDone: () => void }) {
  return (
    <Card className="hub-done">
      <Icon name="check-circle" decorative className="hub-done-icon" />
      <strong>{title}</strong>
      <p>{text}</p>
      <Button onClick={onDone}>Done</Button>
    </Card>
  );
}

function FleetDispatch() {
  const routes = useRoutes();
  const vehicles = useVehicles();
  const outbound = useOutbound();
  const [routeId, setRouteId] = useState('');
  const [vehicleId, setVehicleId] = useState('');
  const [selected, setSelected] = useState<string[]>([]);
  const submit = useDispatchSubmission();

  if (submit.sent !== null) {
    return (
      <DoneCard
        title="Loaded & dispatched!"
        text={`${submit.sent} parcel(s) are on the way.`}
        onDone={() => {
          setSelected([]);
          setRouteId('');
          setVehicleId('');
          submit.clear();
        }}
      />
    );
  }

  const all = outbound.data ?? [];
  const onRoute = all.filter((p) => p.routeId === routeId);
  const otherRoutes = all.length - onRoute.length;
  const ready = selected.length > 0 && routeId !== '' && vehicleId !== '';

  return (
    <div className="hub-form">
      <Field label="Route (from this node)">
        <Select
          value={routeId}
          onChange={(id) => {
            setRouteId(id);
            setSelected([]);
          }}
          options={[
            { value: '', label: 'Select route…' },
            ...(routes.data ?? []).map((r) => ({
              value: r.id,
              label: `${r.name} → ${r.destNode?.name ?? ''}`,
            })),
          ]}
        />
      </Field>
      <Field label="Fleet vehicle">
        <Select
          value={vehicleId}
          onChange={setVehicleId}
          options={[
            { value: '', label: 'Select vehicle…' },
            ...(vehicles.data ?? []).map((v) => ({ value: v.id, label: vehicleLabel(v) })),
          ]}
        />
      </Field>
      {routeId === '' ? (
        <EmptyText icon="truck">Pick a route to see the parcels bound for it.</EmptyText>
      ) : outbound.isPending ? (
        <Spinner />
      ) : onRoute.length === 0 ? (
        <EmptyText icon="parcel">No parcels are routed on this lane right now.</EmptyText>
      ) : (
        <>
          <h2 className="hub-heading">
            Load parcels
            {otherRoutes > 0 ? (
              <span className="hub-muted">{` · ${otherRoutes} on other routes hidden`}</span>
            ) : null}
          </h2>
          <ul className="hub-list" aria-label="Load parcels">
            {onRoute.map((parcel) => (
              <SelectableRow
                key={parcel.id}
                parcel={parcel}
                detail="receiver"
                selected={selected.includes(parcel.id)}
                onToggle={() => setSelected((s) => toggled(s, parcel.id))}
              />
            ))}
          </ul>
        </>
      )}
      <FormError message={submit.error} className="hub-error" />
      <Button
        busy={submit.pending}
        busyText="Dispatching…"
        disabled={!ready}
        onClick={() => submit.send({ parcelIds: selected, routeId, vehicleId })}
      >
        {dispatchLabel('Load & dispatch', selected.length)}
      </Button>
    </div>
  );
}

function LastMileDispatch() {
  const waiting = useAwaitingDispatch();
  const agents = useAvailableAgents();
  const [agentId, setAgentId] = useState('');
  const [selected, setSelected] = useState<string[]>([]);
  const submit = useDispatchSubmission();

  if (submit.sent !== null) {
    return (
      <DoneCard
        title="Dispatched!"
        text={`${submit.sent} parcel(s) are on their way.`}
        onDone={() => {
          setSelected([]);
          setAgentId('');
          submit.clear();
        }}
      />
    );
  }

  const parcels = waiting.data?.data ?? [];
  return (
    <div className="hub-form">
      {waiting.isPending ? (
        <Spinner />
      ) : parcels.length === 0 ? (
        <EmptyText icon="rider">Nothing awaiting last-mile dispatch.</EmptyText>
      ) : (
        <>
          <h2 className="hub-heading">Select parcels</h2>
          <ul className="hub-list" aria-label="Select parcels">
            {parcels.map((parcel) => (
              <SelectableRow
                key={parcel.id}
                parcel={parcel}
                detail="area"
                selected={selected.includes(parcel.id)}
                onToggle={() => setSelected((s) => toggled(s, parcel.id))}
              />
            ))}
          </ul>
          <Field label="Assign to agent (last mile)">
            <Select
              value={agentId}
              onChange={setAgentId}
              options={[
                { value: '', label: 'Select agent…' },
                ...(agents.data ?? []).map((a) => ({ value: a.id, label: agentLabel(a) })),
              ]}
            />
          </Field>
          <FormError message={submit.error} className="hub-error" />
          <Button
            busy={submit.pending}
            busyText="Dispatching…"
            disabled={selected.length === 0 || agentId === ''}
            onClick={() => submit.send({ parcelIds: selected, agentId })}
          >
            {dispatchLabel('Dispatch', selected.length)}
          </Button>
        </>
      )}
    </div>
  );
}
