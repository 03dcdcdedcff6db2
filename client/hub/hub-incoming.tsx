import { useState } from 'react';
import { errorMessage } from '../core/api/api-error';
import { useSubmissionKey } from '../core/api/submission-key';
import { QrScanner } from '../core/identity/qr-scanner';
import { Button } from '../core/widgets/button';
import { EmptyText } from '../core/widgets/empty-text';
import { Field } from '../core/widgets/field';
import { Icon } from '../core/widgets/icon';
import { Sheet } from '../core/widgets/sheet';
import { Spinner } from '../core/widgets/spinner';
import { TextInput } from '../core/widgets/text-input';
import {
  useAcceptCustody,
  useIncoming,
  useManifest,
  useReceiveFleet,
  useVehicles,
  type ReceiveResult,
} from './hub-api';
import { ParcelRow, Select } from './hub-parts';
import {
  custodyPin,
  nextOutcome,
  receiveItems,
  scannedParcel,
  uncheckedCount,
  vehicleLabel,
  weightText,
  type HubParcel,
  type Outcomes,
} from './hub-rules';
import { FormError } from '../core/session/form-parts';

/** Parcels arriving: fleet loads checked against their manifest, and agents' hand-overs. */
export function HubIncoming() {
  const incoming = useIncoming();
  const [receiving, setReceiving] = useState(false);
  const [accepting, setAccepting] = useState<HubParcel | null>(null);
  const list = incoming.data ?? [];
  return (
    <div className="hub-tab">
      <button type="button" className="hub-wide" onClick={() => setReceiving(true)}>
        <Icon name="truck" decorative />
        <span>
          <strong>Receive from fleet</strong>
          <span className="hub-muted">Scan / pick a vehicle, check its manifest</span>
        </span>
      </button>
      <h2 className="hub-heading">Agent handovers</h2>
      {incoming.isPending ? (
        <Spinner />
      ) : list.length === 0 ? (
        <EmptyText icon="inbox">No agent-carried parcels right now.</EmptyText>
      ) : (
        <ul className="hub-list" aria-label="Agent handovers">
          {list.map((parcel) => (
            <ParcelRow
              key={parcel.id}
              parcel={parcel}
              action={
                <button
                  type="button"
                  className="hub-row-action"
                  onClick={() => setAccepting(parcel)}
                >
                  Accept
                </button>
              }
            />
          ))}
        </ul>
      )}
      {accepting ? <CustodySheet parcel={accepting} onClose={() => setAccepting(null)} /> : null}
      {receiving ? <FleetReceiveSheet onClose={() => setReceiving(false)} /> : null}
    </div>
  );
}

/** Taking custody of a parcel an agent brings in, against the courier's drop-off PIN. */
function CustodySheet({ parcel, onClose }: { parcel: HubParcel; onClose: () => void }) {
  const accept = useAcceptCustody();
  const submission = useSubmissionKey();
  const [pin, setPin] = useState('');
  const [error, setError] = useState('');

  const confirm = () => {
    setError('');
    const request = { id: parcel.id, pin };
    accept.mutate(
      { ...request, key: submission.for(request) },
      {
        onSuccess: () => {
          submission.done();
          setPin('');
          onClose();
        },
        onError: (failure) => setError(errorMessage(failure)),
      },
    );
  };

  return (
    <Sheet title={`Accept ${parcel.trackingCode}`} onClose={onClose}>
      <div className="hub-form">
        <p>
          Ask the courier for their drop-off PIN and enter it to take custody. Do not accept a
          parcel without it — the code on the label is not a PIN.
        </p>
        <Field label="Courier's drop-off PIN">
          <TextInput
            inputMode="numeric"
            autoComplete="off"
            placeholder="4–6 digits"
            value={pin}
            onChange={(e) => setPin(custodyPin(e.target.value))}
          />
        </Field>
        <FormError message={error} className="hub-error" />
        <Button
          busy={accept.isPending}
          busyText="Accepting…"
          disabled={pin.length < 4}
          onClick={confirm}
        >
          Confirm custody
        </Button>
      </div>
    </Sheet>
  );
}

const OUTCOME_TEXT: Record<string, string> = {
  received: 'received',
  missing: 'missing',
  damaged: 'damaged',
  other: 'other',
};

/** A fleet vehicle's load checked parcel by parcel against its manifest. */
function FleetReceiveSheet({ onClose }: { onClose: () => void }) {
  const vehicles = useVehicles();
  const [vehicleId, setVehicleId] = useState('');
  const manifest = useManifest(vehicleId);
  const receive = useReceiveFleet();
  const submission = useSubmissionKey();
  const [outcomes, setOutcomes] = useState<Outcomes>({});
  const [error, setError] = useState('');
  const [result, setResult] = useState<ReceiveResult | null>(null);
  const [scanning, setScanning] = useState(false);
  // Each scan ends the scanner's run; a new key starts the next one.
  const [scanRun, setScanRun] = useState(0);
  const [scanNote, setScanNote] = useState('');

  if (result) {
    return (
      <Sheet title="Received" onClose={onClose}>
        <div className="hub-done">
          <Icon name="check-circle" decorative className="hub-done-icon" />
          <p>{`${result.received ?? 0} received into the node.`}</p>
          {(result.flagged ?? 0) > 0 ? <p>{`${result.flagged} flagged for review.`}</p> : null}
          <Button onClick={onClose}>Done</Button>
        </div>
      </Sheet>
    );
  }

  const expected = manifest.data?.expected ?? [];
  const unchecked = uncheckedCount(expected, outcomes);
  const items = receiveItems(expected, outcomes);
  const routeName = manifest.data?.route?.name;

  const chooseVehicle = (id: string) => {
    setVehicleId(id);
    setOutcomes({});
    setError('');
    setScanNote('');
  };

  const onScan = (text: string) => {
    const parcel = scannedParcel(expected, text);
    if (parcel) {
      setOutcomes((o) => ({ ...o, [parcel.id]: 'received' }));
      setScanNote(`${parcel.trackingCode} received.`);
    } else {
      setScanNote(`${text.trim()} is not on this vehicle’s manifest.`);
    }
    setScanRun((n) => n + 1);
  };

  const send = () => {
    if (!items) return;
    setError('');
    const request = { vehicleId, items };
    receive.mutate(
      { ...request, key: submission.for(request) },
      {
        onSuccess: (answer) => {
          submission.done();
          setResult(answer ?? {});
        },
        onError: (failure) => setError(errorMessage(failure)),
      },
    );
  };

  return (
    <Sheet title="Receive from fleet" onClose={onClose}>
      <div className="hub-form">
        <Field label="Fleet vehicle">
          <Select
            value={vehicleId}
            onChange={chooseVehicle}
            options={[
              { value: '', label: 'Select / scan vehicle…' },
              ...(vehicles.data ?? []).map((v) => ({ value: v.id, label: vehicleLabel(v) })),
            ]}
          />
        </Field>
        {vehicleId === '' ? null : manifest.isPending ? (
          <Spinner />
        ) : expected.length === 0 ? (
          <EmptyText icon="truck">No parcels inbound to this node on that vehicle.</EmptyText>
        ) : (
          <>
            {routeName ? (
              <p className="hub-muted">{`On route ${routeName} · ${expected.length} expected`}</p>
            ) : null}
            <p className="hub-muted">Tap a parcel's tag to flag it (missing / damaged / other).</p>
            <p className={unchecked > 0 ? 'hub-warning' : 'hub-muted'} role="status">
              {unchecked > 0 ? `${unchecked} not checked` : 'Every parcel is checked.'}
            </p>
            {scanning ? (
              <div className="hub-scan">
                <QrScanner
                  key={scanRun}
                  onScan={onScan}
                  hint="Point the camera at a parcel's label code."
                />
                {scanNote ? <p role="status">{scanNote}</p> : null}
                <Button variant="ghost" onClick={() => setScanning(false)}>
                  Stop scanning
                </Button>
              </div>
            ) : (
              <Button variant="ghost" icon="camera" onClick={() => setScanning(true)}>
                Scan parcel labels
              </Button>
            )}
            <ul className="hub-list" aria-label="Expected parcels">
              {expected.map((parcel) => {
                const outcome = Object.hasOwn(outcomes, parcel.id) ? outcomes[parcel.id] : null;
                return (
                  <li key={parcel.id} className="hub-row">
                    <div className="hub-row-text">
                      <p className="hub-code">{parcel.trackingCode}</p>
                      <p className="hub-muted">
                        <Icon name="arrow-right" decorative /> {parcel.receiverName ?? ''}
                        {' · '}
                        {weightText(parcel.weight)}
                      </p>
                    </div>
                    <button
                      type="button"
                      className={
                        outcome === null
                          ? 'hub-tag'
                          : outcome === 'received'
                            ? 'hub-tag is-good'
                            : 'hub-tag is-problem'
                      }
                      aria-label={`${parcel.trackingCode}: ${outcome === null ? 'not checked' : OUTCOME_TEXT[outcome]}`}
                      onClick={() =>
                        setOutcomes((o) => ({
                          ...o,
                          [parcel.id]: nextOutcome(
                            Object.hasOwn(o, parcel.id) ? o[parcel.id] : null,
                          ),
                        }))
                      }
                    >
                      {outcome === null ? 'not checked' : OUTCOME_TEXT[outcome]}
                    </button>
                  </li>
                );
              })}
            </ul>
            <FormError message={error} className="hub-error" />
            <Button
              busy={receive.isPending}
              busyText="Receiving…"
              disabled={items === null}
              onClick={send}
            >
              {`Receive ${expected.length} parcel(s)`}
            </Button>
          </>
        )}
      </div>
    </Sheet>
  );
}
