import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { useMutate } from '../../core/api/query';
import { FormError } from '../../core/session/form-parts';
import { useSession } from '../../core/session/session-context';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { deactivateCentre, parcelCentreKeys, useParcelCentre } from './parcel-centre-api';
import { ApplySheet } from './parcels-tab';

/** The parcel centre's standing on "Me": its status and, for the owner, apply or deactivate. */
export function ParcelCentreCard() {
  const state = useParcelCentre();
  const { role } = useSession();
  const [applying, setApplying] = useState(false);
  const deactivate = useMutate(deactivateCentre, [parcelCentreKeys.state, parcelCentreKeys.me]);
  if (!state.data) return null;
  const { status, note } = state.data;
  const owner = role === 'kiosk_owner';
  return (
    <Card className="me-card">
      <h3>Tawindo Parcels</h3>
      <p>{status === 'none' ? 'Not active' : status}</p>
      {status === 'declined' && note ? <p className="me-bad">Declined: {note}</p> : null}
      {owner && status === 'approved' ? (
        <>
          <FormError message={deactivate.error ? errorMessage(deactivate.error) : ''} />
          <Button
            variant="danger"
            busy={deactivate.isPending}
            busyText="Deactivating…"
            onClick={() => deactivate.mutate()}
          >
            Deactivate parcel centre
          </Button>
        </>
      ) : null}
      {owner && (status === 'none' || status === 'declined') ? (
        <Button onClick={() => setApplying(true)}>
          {status === 'declined' ? 'Edit & re-apply' : 'Apply for Tawindo Parcels'}
        </Button>
      ) : null}
      {applying ? <ApplySheet state={state.data} onClose={() => setApplying(false)} /> : null}
    </Card>
  );
}
