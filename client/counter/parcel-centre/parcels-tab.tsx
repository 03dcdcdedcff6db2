import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { useMutate } from '../../core/api/query';
import {
  EMPTY_ID_CHECK,
  IdCheckBlock,
  idCheckBody,
  idCheckComplete,
} from '../../core/identity/id-check';
import { useIdentity } from '../../core/identity/identity-api';
import { IdentityStatusLine } from '../../core/identity/identity-status-line';
import { PhotoListUploader } from '../../core/identity/photo-list-uploader';
import { hoursKeys, KIOSK_HOURS_PATH } from '../../core/hours/hours-api';
import type { WeekHours } from '../../core/hours/hours-rules';
import { ParcelBookingForm } from '../../core/parcels/parcel-booking-form';
import { useSession } from '../../core/session/session-context';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Icon } from '../../core/widgets/icon';
import { Segmented } from '../../core/widgets/segmented';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import { DigitsInput } from '../../core/settings/settings-parts';
import { useCachedGet } from '../../core/api/query';
import { TermsText } from '../standing/agreement';
import { openDaysLine } from './parcel-centre-rules';
import {
  applyForCentre,
  parcelCentreKeys,
  releaseParcel,
  requestRider,
  useInbound,
  useParcelCentre,
  useReceiverIdentity,
  type InboundParcel,
  type ParcelCentreState,
} from './parcel-centre-api';
import '../standing/standing.css';

function ReleaseSheet({ parcel, onClose }: { parcel: InboundParcel; onClose: () => void }) {
  const requirement = useReceiverIdentity(parcel.id);
  const [id, setId] = useState(EMPTY_ID_CHECK);
  const [pin, setPin] = useState('');
  const release = useMutate(releaseParcel, [parcelCentreKeys.inbound], { onSuccess: onClose });
  const ready = idCheckComplete(requirement.data, id) && pin.length === 4;
  return (
    <Sheet title={`Release ${parcel.trackingCode}`} onClose={onClose}>
      <div className="standing-stack">
        <p>
          For {parcel.receiverName}
          {parcel.receiverPhone ? ` · ${parcel.receiverPhone}` : ''}.
        </p>
        <Field label="Pickup PIN (from the recipient’s phone)">
          <DigitsInput value={pin} onChange={setPin} max={4} visible />
        </Field>
        {requirement.isPending ? (
          <Spinner label="Loading" />
        ) : (
          <IdCheckBlock
            requirement={requirement.data}
            value={id}
            onChange={setId}
            who="the person collecting"
          />
        )}
        {release.error ? (
          <p className="standing-error" role="alert">
            {errorMessage(release.error)}
          </p>
        ) : null}
        <Button
          busy={release.isPending}
          busyText="Releasing…"
          disabled={!ready}
          onClick={() =>
            release.mutate({ id: parcel.id, body: { pin, ...idCheckBody(requirement.data, id) } })
          }
        >
          ✅ Hand it over
        </Button>
      </div>
    </Sheet>
  );
}

function RiderSheet({ parcel, onClose }: { parcel: InboundParcel; onClose: () => void }) {
  const [pin, setPin] = useState<string | null>(null);
  const ask = useMutate(requestRider, [parcelCentreKeys.inbound], {
    onSuccess: (answer) => setPin(answer?.collectionPin ?? ''),
  });
  if (pin !== null) {
    return (
      <Sheet title="Rider on the way" onClose={onClose}>
        <div className="standing-stack">
          <p>{parcel.trackingCode} has been sent to a rider by Tawindo.</p>
          <p>Give this collection PIN to the rider when they pick up:</p>
          <span className="standing-big">{pin}</span>
          <Button onClick={onClose}>Done</Button>
        </div>
      </Sheet>
    );
  }
  return (
    <Sheet title={`Send ${parcel.trackingCode} for delivery`} onClose={onClose}>
      <div className="standing-stack">
        <p>
          Tawindo will assign the nearest available rider as a delivery job. You&apos;ll get a
          collection PIN to hand the parcel over.
        </p>
        {ask.error ? (
          <p className="standing-error" role="alert">
            {errorMessage(ask.error)}
          </p>
        ) : null}
        <Button busy={ask.isPending} busyText="Dispatching…" onClick={() => ask.mutate(parcel.id)}>
          Request a rider
        </Button>
      </div>
    </Sheet>
  );
}

function HandleParcels() {
  const inbound = useInbound(true);
  const [release, setRelease] = useState<InboundParcel | null>(null);
  const [rider, setRider] = useState<InboundParcel | null>(null);
  const list = inbound.data ?? [];
  if (inbound.error) {
    return (
      <p className="standing-error" role="alert">
        {errorMessage(inbound.error)}
      </p>
    );
  }
  if (inbound.isPending) return <Spinner label="Loading" />;
  return (
    <div className="standing-stack">
      {list.length === 0 ? (
        <EmptyText icon="parcel">No parcels waiting at your counter.</EmptyText>
      ) : (
        <ul className="standing-list">
          {list.map((p) => (
            <li key={p.id} className="standing-item">
              <h3>{p.trackingCode}</h3>
              <span>
                <Icon name="arrow-right" decorative /> {p.receiverName} · {p.weight} kg ·{' '}
                {(p.status ?? '').replace(/_/g, ' ')}
              </span>
              <span className="standing-row">
                <Button variant="ghost" onClick={() => setRelease(p)}>
                  Release (pickup)
                </Button>
                <Button variant="ghost" onClick={() => setRider(p)}>
                  Send for delivery
                </Button>
              </span>
            </li>
          ))}
        </ul>
      )}
      {release ? <ReleaseSheet parcel={release} onClose={() => setRelease(null)} /> : null}
      {rider ? <RiderSheet parcel={rider} onClose={() => setRider(null)} /> : null}
    </div>
  );
}

export function ApplySheet({ state, onClose }: { state: ParcelCentreState; onClose: () => void }) {
  const me = useCachedGet<{
    idNumber?: string | null;
    images?: string[] | null;
    openTime?: string | null;
    closeTime?: string | null;
  }>(parcelCentreKeys.me, '/kiosk/me');
  const [step, setStep] = useState<'agreement' | 'form' | 'done'>('agreement');
  const [idNumber, setIdNumber] = useState<string | null>(null);
  const [photos, setPhotos] = useState<string[]>([]);
  const [open, setOpen] = useState<string | null>(null);
  const [close, setClose] = useState<string | null>(null);
  const apply = useMutate(applyForCentre, [parcelCentreKeys.state, parcelCentreKeys.me], {
    onSuccess: () => setStep('done'),
  });
  const onFile = (me.data?.images ?? []).length >= 2;
  const hasHours = !!state.requirements?.workingHours;
  const id = idNumber ?? me.data?.idNumber ?? '';
  const openTime = open ?? me.data?.openTime ?? '';
  const closeTime = close ?? me.data?.closeTime ?? '';
  const photosOk = photos.length === 2 || (photos.length === 0 && onFile);
  // Without an ID photo on file, the platform needs to know who is applying.
  const idPhotoOnFile = !!state.requirements?.idPhoto;
  const identity = useIdentity(!idPhotoOnFile);
  const knownPerson = idPhotoOnFile || identity.data?.status === 'verified';
  const hours = useCachedGet<WeekHours>(hoursKeys.kiosk, KIOSK_HOURS_PATH, hasHours);
  const ready =
    photosOk &&
    id.trim() !== '' &&
    knownPerson &&
    (hasHours || (openTime !== '' && closeTime !== ''));
  const agreement = state.agreement;

  if (step === 'done') {
    return (
      <Sheet title="Application submitted" onClose={onClose}>
        <div className="standing-stack">
          <p>
            Your Tawindo Parcels application is in — an admin will review it and you&apos;ll be
            notified of the decision.
          </p>
          <Button onClick={onClose}>Done</Button>
        </div>
      </Sheet>
    );
  }
  if (step === 'agreement') {
    return (
      <Sheet title={agreement?.title || 'Parcel Logistics Centre agreement'} onClose={onClose}>
        {agreement ? (
          <div className="standing-stack">
            <TermsText terms={agreement} />
            <Button onClick={() => setStep('form')}>I accept the agreement — continue</Button>
            <Button variant="ghost" onClick={onClose}>
              Not now
            </Button>
          </div>
        ) : (
          <Spinner label="Loading" />
        )}
      </Sheet>
    );
  }
  return (
    <Sheet title="Apply for Tawindo Parcels" onClose={onClose}>
      <div className="standing-stack">
        <PhotoListUploader
          photos={photos}
          onChange={(next) => setPhotos(next.slice(0, 2))}
          maximum={2}
          label={
            onFile
              ? 'Storefront photos (replace only if outdated)'
              : 'Storefront photos (both required)'
          }
        />
        <Field label="National ID number">
          <TextInput
            value={id}
            placeholder="e.g. 23456789"
            onChange={(e) => setIdNumber(e.target.value)}
          />
        </Field>
        {idPhotoOnFile ? null : (
          <div className="standing-stack">
            <h4>Who you are</h4>
            <IdentityStatusLine identity={identity.data} />
          </div>
        )}
        {hasHours ? (
          <div className="standing-stack">
            <h4>Opening hours</h4>
            <p>{openDaysLine(hours.data)}</p>
            <p className="standing-note">Change these in Settings ▸ Opening hours.</p>
          </div>
        ) : (
          <>
            <Field label="Opens at">
              <TextInput type="time" value={openTime} onChange={(e) => setOpen(e.target.value)} />
            </Field>
            <Field label="Closes at">
              <TextInput type="time" value={closeTime} onChange={(e) => setClose(e.target.value)} />
            </Field>
          </>
        )}
        {apply.error ? (
          <p className="standing-error" role="alert">
            {errorMessage(apply.error)}
          </p>
        ) : null}
        <Button
          busy={apply.isPending}
          busyText="Submitting…"
          disabled={!ready}
          onClick={() =>
            apply.mutate({
              agreementAccepted: true,
              agreementVersion: agreement?.version ?? undefined,
              idNumber: id.trim(),
              ...(hasHours ? {} : { openTime, closeTime }),
              ...(photos.length === 2 ? { images: photos } : {}),
            })
          }
        >
          Submit application
        </Button>
      </div>
    </Sheet>
  );
}

function Pitch({ state }: { state: ParcelCentreState }) {
  const { role } = useSession();
  const [applying, setApplying] = useState(false);
  const r = state.requirements ?? {};
  const needs: Array<[string, boolean]> = [
    ['Two storefront photos (close-up + building)', !!r.images],
    ['Your national ID number', !!r.idNumber],
    ['A photo of your national ID', !!r.idPhoto],
    ['Your opening hours', !!r.workingHours],
    ['Accepting the Parcel Logistics Centre agreement', false],
  ];
  return (
    <div className="standing-view">
      <h2>Make Money with Tawindo Parcels at Your Retail Outlet</h2>
      <p>
        Turn your outlet into a neighbourhood parcel centre: customers send and collect parcels at
        your counter and you earn a commission on every parcel handled.
      </p>
      {state.status === 'pending' ? (
        <p className="standing-note">
          Your application is with our team — you&apos;ll be notified once it&apos;s reviewed.
        </p>
      ) : null}
      {state.status === 'declined' ? (
        <p className="standing-error">
          Your application was declined{state.note ? `: ${state.note}` : ''}. Fix the issues and
          apply again.
        </p>
      ) : null}
      {state.status !== 'pending' ? (
        role === 'kiosk_owner' ? (
          <Button onClick={() => setApplying(true)}>
            {state.status === 'declined' ? 'Edit & re-apply' : 'Activate'}
          </Button>
        ) : (
          <p className="standing-note">Only the retailer owner can activate Tawindo Parcels.</p>
        )
      ) : null}
      <h3>What you&apos;ll need</h3>
      <ul className="standing-list">
        {needs.map(([label, met]) => (
          <li key={label}>
            {met ? '✅' : '○'} {label}
          </li>
        ))}
      </ul>
      {applying ? <ApplySheet state={state} onClose={() => setApplying(false)} /> : null}
    </div>
  );
}

/** The Parcels tab: the parcel centre's work once approved, else the pitch and application. */
export function ParcelsTab() {
  const state = useParcelCentre();
  const [mode, setMode] = useState<'send' | 'handle'>('send');
  if (state.error) {
    return (
      <p className="standing-error" role="alert">
        {errorMessage(state.error)}
      </p>
    );
  }
  if (!state.data) return <Spinner label="Loading" />;
  if (state.data.status !== 'approved') return <Pitch state={state.data} />;
  return (
    <div className="standing-stack">
      <Segmented
        label="Parcels"
        options={[
          { value: 'send', label: 'Send parcel' },
          { value: 'handle', label: 'Handle parcels' },
        ]}
        value={mode}
        onChange={setMode}
      />
      {mode === 'send' ? (
        <ParcelBookingForm endpoint="/kiosk/parcels" collectSender />
      ) : (
        <HandleParcels />
      )}
    </div>
  );
}
