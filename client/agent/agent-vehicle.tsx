import { useState } from 'react';
import { useApiClient } from '../core/api/api-context';
import { errorMessage } from '../core/api/api-error';
import { PhotoListUploader } from '../core/identity/photo-list-uploader';
import { FormError } from '../core/session/form-parts';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { EmptyText } from '../core/widgets/empty-text';
import { Field } from '../core/widgets/field';
import { SearchableChoice } from '../core/widgets/searchable-choice';
import { Sheet } from '../core/widgets/sheet';
import { Spinner } from '../core/widgets/spinner';
import { TextInput } from '../core/widgets/text-input';
import {
  useRegisterVehicle,
  useVehicleAction,
  useVehicleCatalog,
  useVehicles,
  type VehicleAction,
  type VehicleRecord,
} from './field-api';
import { CameraButton } from './field-photo';
import { vehicleName, vehicleReady } from './field-rules';

const STATUS_LABELS: Record<VehicleRecord['status'], string> = {
  pending: '⏳ Waiting for Operations',
  verified: '✅ Approved',
  rejected: '↩️ Sent back to you',
  retired: 'Retired',
};

const COLOURS = [
  'White',
  'Black',
  'Silver',
  'Grey',
  'Blue',
  'Red',
  'Green',
  'Maroon',
  'Gold',
  'Yellow',
];

/** "My vehicle": what customers are told to look out for, and the registered vehicles. */
export function MyVehicle() {
  const vehicles = useVehicles();
  const action = useVehicleAction();
  const [error, setError] = useState('');
  const [registering, setRegistering] = useState(false);
  if (vehicles.isPending) return <Spinner label="Loading your vehicles" />;
  if (vehicles.isError)
    return (
      <EmptyText icon="warning">
        {errorMessage(vehicles.error, 'Could not load your vehicles')}
      </EmptyText>
    );
  const current = vehicles.data.current;
  const list = (vehicles.data.vehicles ?? []).filter((v) => v.status !== 'retired');
  const act = (input: { action: VehicleAction; id?: string }) => {
    setError('');
    action.mutate(input, { onError: (e) => setError(errorMessage(e, 'Something went wrong')) });
  };

  return (
    <div className="agent-view">
      <p className="agent-muted">This is what customers are told to look out for</p>
      <Card className="agent-card agent-vehicle-current">
        <span className="agent-silhouette" aria-hidden>
          {current?.silhouette ?? '🚲'}
        </span>
        <span>
          <span className="agent-strong">{current?.description || current?.typeName || ''}</span>
          <span className="agent-muted">
            {current?.description
              ? current.typeName
              : `Arriving by ${(current?.typeName ?? '').toLowerCase()}`}
          </span>
        </span>
        {current?.registration ? <span className="agent-plate">{current.registration}</span> : null}
      </Card>
      {current?.verified ? (
        <Button
          variant="ghost"
          disabled={action.isPending}
          onClick={() => act({ action: 'bicycle' })}
        >
          I'm on my bicycle today
        </Button>
      ) : (
        <p className="agent-note">
          Every agent starts on a bicycle. Register the vehicle you actually deliver on and
          Operations will check it — once they do, customers waiting for you see its colour, make
          and number plate.
        </p>
      )}
      <FormError message={error} />
      {list.length === 0 ? (
        <EmptyText>No vehicles registered yet.</EmptyText>
      ) : (
        <ul className="agent-list">
          {list.map((v) => (
            <li key={v.id}>
              <Card className="agent-card">
                <p>
                  <span aria-hidden>{v.vehicleType?.silhouette ?? ''}</span>{' '}
                  <span className="agent-strong">{vehicleName(v)}</span>
                </p>
                <p className="agent-muted">
                  {v.vehicleType?.name ?? ''} · {STATUS_LABELS[v.status]}
                  {v.isActive ? ' · Out on this' : ''}
                </p>
                {v.registration ? <p className="agent-plate">{v.registration}</p> : null}
                {v.status === 'rejected' && v.rejectionReason ? (
                  <p className="agent-warning">{v.rejectionReason}</p>
                ) : null}
                {v.status === 'pending' ? (
                  <p className="agent-muted">
                    Operations usually gets to this within a day. Until then customers are told you
                    are on a bicycle.
                  </p>
                ) : null}
                <div className="agent-offer-buttons">
                  {v.status === 'verified' && !v.isActive ? (
                    <Button
                      disabled={action.isPending}
                      onClick={() => act({ action: 'use', id: v.id })}
                    >
                      Deliver on this one
                    </Button>
                  ) : null}
                  {v.status !== 'verified' ? (
                    <Button
                      variant="ghost"
                      disabled={action.isPending}
                      onClick={() => act({ action: 'withdraw', id: v.id })}
                    >
                      Withdraw
                    </Button>
                  ) : (
                    <Button
                      variant="ghost"
                      disabled={action.isPending}
                      onClick={() => act({ action: 'retire', id: v.id })}
                    >
                      I no longer have it
                    </Button>
                  )}
                </div>
              </Card>
            </li>
          ))}
        </ul>
      )}
      <Button onClick={() => setRegistering(true)}>Register a vehicle</Button>
      {registering ? <RegisterVehicleSheet onClose={() => setRegistering(false)} /> : null}
    </div>
  );
}

function RegisterVehicleSheet({ onClose }: { onClose: () => void }) {
  const api = useApiClient();
  const catalog = useVehicleCatalog();
  const register = useRegisterVehicle();
  const [typeId, setTypeId] = useState<string | null>(null);
  const [brandId, setBrandId] = useState<string | null>(null);
  const [modelId, setModelId] = useState<string | null>(null);
  const [modelOther, setModelOther] = useState('');
  const [color, setColor] = useState('');
  const [registration, setRegistration] = useState('');
  const [plate, setPlate] = useState<string | null>(null);
  const [plateError, setPlateError] = useState('');
  const [images, setImages] = useState<string[]>([]);
  const [logbook, setLogbook] = useState<string[]>([]);
  const [logbookNumber, setLogbookNumber] = useState('');
  const [owner, setOwner] = useState('');
  const [isOwner, setIsOwner] = useState(true);
  const [error, setError] = useState('');

  if (!catalog.data) {
    return (
      <Sheet title="Register a vehicle" onClose={onClose}>
        {catalog.isError ? (
          <FormError message={errorMessage(catalog.error, 'Something went wrong')} />
        ) : (
          <Spinner label="Loading vehicle types" />
        )}
      </Sheet>
    );
  }
  const { types, brands, models } = catalog.data;
  const type = types.find((t) => t.id === typeId) ?? null;
  const fitting = models.filter(
    (m) =>
      (m.vehicleTypeId === null || m.vehicleTypeId === typeId) &&
      (!brandId || m.brandId === brandId),
  );
  const ready = vehicleReady({
    type,
    vehicleImages: images,
    registration,
    plateImageUrl: plate,
    logbookImages: logbook,
    registeredOwnerName: owner,
  });

  function send() {
    if (!type) return;
    setError('');
    const body: Record<string, unknown> = {
      vehicleTypeId: type.id,
      vehicleImages: images,
      logbookImages: logbook,
      isRegisteredOwner: isOwner,
    };
    if (brandId) body.brandId = brandId;
    if (modelId) body.modelId = modelId;
    if (modelOther.trim()) body.modelOther = modelOther.trim();
    if (color.trim()) body.color = color.trim();
    if (registration.trim()) body.registration = registration.trim();
    if (plate) body.plateImageUrl = plate;
    if (logbookNumber.trim()) body.logbookNumber = logbookNumber.trim();
    if (owner.trim()) body.registeredOwnerName = owner.trim();
    register.mutate(body, {
      onSuccess: onClose,
      onError: (e) => setError(errorMessage(e, 'Something went wrong')),
    });
  }

  return (
    <Sheet title="Register a vehicle" onClose={onClose}>
      <Field label="What are you delivering on?">
        <SearchableChoice
          title="Vehicle type"
          placeholder="Motorcycle, car, pick-up…"
          searchPlaceholder="Search vehicle types…"
          options={types.map((t) => ({ value: t.id, label: `${t.silhouette}  ${t.name}` }))}
          value={typeId}
          onChange={(next) => {
            setTypeId(next);
            setModelId(null);
          }}
        />
      </Field>
      {type?.maxWeightKg ? (
        <p className="agent-muted">
          A {type.name.toLowerCase()} carries up to {type.maxWeightKg} kg per trip on the platform.
        </p>
      ) : null}
      <Field label="Make">
        <SearchableChoice
          title="Make"
          placeholder="Toyota, Bajaj, Honda…"
          searchPlaceholder="Search makes…"
          options={brands.map((b) => ({ value: b.id, label: b.name }))}
          value={brandId}
          onChange={(next) => {
            setBrandId(next);
            setModelId(null);
          }}
        />
      </Field>
      <Field label="Model">
        <SearchableChoice
          title="Model"
          placeholder="Rav4, Boxer BM150…"
          searchPlaceholder="Search models…"
          emptyText="Nothing matches — type it in the box below instead"
          options={fitting.map((m) => ({ value: m.id, label: m.label }))}
          value={modelId}
          onChange={setModelId}
        />
      </Field>
      {!modelId ? (
        <Field label="…or type the model if it is not in the list">
          <TextInput
            value={modelOther}
            placeholder="e.g. Sirius V"
            onChange={(event) => setModelOther(event.target.value)}
          />
        </Field>
      ) : null}
      <Field label="Colour">
        <TextInput
          value={color}
          placeholder="White"
          list="agent-vehicle-colours"
          onChange={(event) => setColor(event.target.value)}
        />
      </Field>
      <datalist id="agent-vehicle-colours">
        {COLOURS.map((c) => (
          <option key={c} value={c} />
        ))}
      </datalist>
      {type?.requiresRegistration ? (
        <>
          <Field label="Number plate">
            <TextInput
              value={registration}
              placeholder="KCA 638D"
              onChange={(event) => setRegistration(event.target.value.toUpperCase())}
            />
          </Field>
          <div className="agent-photo-slot">
            {plate ? <img src={api.resolveMediaUrl(plate)} alt="Number plate" /> : null}
            <CameraButton
              className="tw-button tw-button-ghost"
              label="Close-up of the number plate"
              fallback="Something went wrong"
              onUploaded={setPlate}
              onError={setPlateError}
            >
              {(progress) =>
                progress !== null
                  ? `${Math.round(progress * 100)}%`
                  : 'Close-up of the number plate'
              }
            </CameraButton>
            <FormError message={plateError} />
          </div>
        </>
      ) : null}
      <PhotoListUploader
        photos={images}
        onChange={setImages}
        maximum={4}
        label="Photos of the vehicle"
      />
      {type?.requiresLogbook ? (
        <>
          <PhotoListUploader
            photos={logbook}
            onChange={setLogbook}
            maximum={4}
            label="The e-logbook (NTSA)"
          />
          <Field label="Logbook number (if you can read it)">
            <TextInput
              value={logbookNumber}
              placeholder="BL0123456"
              onChange={(event) => setLogbookNumber(event.target.value)}
            />
          </Field>
          <Field label="Registered owner, exactly as the logbook reads">
            <TextInput
              value={owner}
              placeholder="Full name on the logbook"
              onChange={(event) => setOwner(event.target.value)}
            />
          </Field>
          <label className="agent-tick">
            <input
              type="checkbox"
              checked={isOwner}
              onChange={(event) => setIsOwner(event.target.checked)}
            />
            That is me — the vehicle is registered in my own name
          </label>
          {!isOwner ? (
            <p className="agent-muted">
              That is fine and common. Operations may call the registered owner to confirm you have
              the use of it.
            </p>
          ) : null}
        </>
      ) : null}
      <p className="agent-note">
        Operations checks the plate against the logbook before anything here reaches a customer.
        Until they do, people waiting for their delivery are told you are on a bicycle.
      </p>
      <FormError message={error} />
      <Button disabled={!ready || register.isPending} onClick={send}>
        {register.isPending ? 'Sending…' : 'Send for checking'}
      </Button>
    </Sheet>
  );
}
