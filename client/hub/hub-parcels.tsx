import { useState } from 'react';
import { errorMessage } from '../core/api/api-error';
import { ParcelBookingForm } from '../core/parcels/parcel-booking-form';
import { Button } from '../core/widgets/button';
import { EmptyText } from '../core/widgets/empty-text';
import { Field } from '../core/widgets/field';
import { Segmented } from '../core/widgets/segmented';
import { Sheet } from '../core/widgets/sheet';
import { Spinner } from '../core/widgets/spinner';
import { TextInput } from '../core/widgets/text-input';
import { useHold, useNodeProfile, useResolveHold, useShelf } from './hub-api';
import { useHubNavigation } from './hub-navigation';
import type { ParcelsMode } from './hub-places';
import { ParcelRow, Select } from './hub-parts';
import { HOLD_REASONS, SHELF_FILTERS, reasonText, statusText, type HubParcel } from './hub-rules';
import { FormError } from '../core/session/form-parts';

const MODES = [
  { value: 'send', label: 'Send parcel' },
  { value: 'shelf', label: 'At this node' },
] as const;

/** Walk-in bookings and the parcels kept at the hub. */
export function HubParcels() {
  const { parcelsMode, setParcelsMode } = useHubNavigation();
  return (
    <div className="hub-tab">
      <Segmented<ParcelsMode>
        options={MODES}
        value={parcelsMode}
        onChange={setParcelsMode}
        label="Parcels"
      />
      {parcelsMode === 'send' ? <SendParcel /> : <Shelf />}
    </div>
  );
}

function SendParcel() {
  const me = useNodeProfile();
  if (me.isPending) return <Spinner />;
  const area = me.data?.neighborhood;
  if (me.isError || !area?.id) {
    return <EmptyText icon="warning">Couldn't load your node — try again.</EmptyText>;
  }
  return (
    <ParcelBookingForm
      endpoint="/node/parcels"
      collectSender
      fixedOrigin={{ id: area.id, label: area.label || area.name || '' }}
    />
  );
}

const FILTERS = [
  { value: '', label: 'All' },
  ...SHELF_FILTERS.map((status) => ({ value: status, label: statusText(status) })),
];

function Shelf() {
  const [status, setStatus] = useState('');
  const shelf = useShelf(status);
  const release = useResolveHold();
  const [holding, setHolding] = useState<HubParcel | null>(null);
  const [releaseError, setReleaseError] = useState('');
  const parcels = shelf.data?.data ?? [];

  const releaseParcel = (parcel: HubParcel) => {
    setReleaseError('');
    release.mutate(parcel.id, {
      // A refused release must say why: the parcel stays held and the list shows it so.
      onError: (failure) => setReleaseError(errorMessage(failure)),
    });
  };

  return (
    <>
      <div className="hub-chips" role="group" aria-label="Filter by status">
        {FILTERS.map((filter) => (
          <button
            key={filter.value}
            type="button"
            className={filter.value === status ? 'hub-chip is-on' : 'hub-chip'}
            aria-pressed={filter.value === status}
            onClick={() => setStatus(filter.value)}
          >
            {filter.label}
          </button>
        ))}
      </div>
      <FormError message={releaseError} className="hub-error" />
      {shelf.isPending ? (
        <Spinner />
      ) : parcels.length === 0 ? (
        <EmptyText icon="parcel">No parcels here.</EmptyText>
      ) : (
        <ul className="hub-list" aria-label="Parcels at this node">
          {parcels.map((parcel) => (
            <ParcelRow
              key={parcel.id}
              parcel={parcel}
              action={
                parcel.status === 'held' ? (
                  <button
                    type="button"
                    className="hub-row-action"
                    disabled={release.isPending && release.variables === parcel.id}
                    onClick={() => releaseParcel(parcel)}
                  >
                    Release
                  </button>
                ) : (
                  <button
                    type="button"
                    className="hub-row-action"
                    onClick={() => setHolding(parcel)}
                  >
                    Hold
                  </button>
                )
              }
            />
          ))}
        </ul>
      )}
      {holding ? <HoldSheet parcel={holding} onClose={() => setHolding(null)} /> : null}
    </>
  );
}

function HoldSheet({ parcel, onClose }: { parcel: HubParcel; onClose: () => void }) {
  const hold = useHold();
  const [reason, setReason] = useState<string>(HOLD_REASONS[0]);
  const [notes, setNotes] = useState('');
  const [error, setError] = useState('');

  const place = () => {
    setError('');
    hold.mutate(
      { id: parcel.id, reason, notes },
      { onSuccess: onClose, onError: (failure) => setError(errorMessage(failure)) },
    );
  };

  return (
    <Sheet title={`Hold ${parcel.trackingCode}`} onClose={onClose}>
      <div className="hub-form">
        <Field label="Reason">
          <Select
            value={reason}
            onChange={setReason}
            options={HOLD_REASONS.map((r) => ({ value: r, label: reasonText(r) }))}
          />
        </Field>
        <Field label="Notes (optional)">
          <TextInput
            value={notes}
            placeholder="Anything the team should know"
            onChange={(e) => setNotes(e.target.value)}
          />
        </Field>
        <FormError message={error} className="hub-error" />
        <Button busy={hold.isPending} busyText="Holding…" onClick={place}>
          Place hold
        </Button>
      </div>
    </Sheet>
  );
}
