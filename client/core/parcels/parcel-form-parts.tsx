import { useEffect, useRef, useState } from 'react';
import { devicePosition } from '../maps/device-position';
import { GpsMapPicker } from '../maps/gps-map-picker';
import { DEFAULT_CENTRE, type LatLng } from '../maps/map-geometry';
import { Field } from '../widgets/field';
import { FieldSelect } from '../widgets/field-select';
import { NumberInput } from '../widgets/number-input';
import { SearchableChoice } from '../widgets/searchable-choice';
import { TextInput } from '../widgets/text-input';
import { KioskChooser } from './kiosk-chooser';
import { CONDITIONS, sizeCodes, tierLabel } from './parcel-form-rules';
import type { ServiceTier, ServiceType } from './parcels-api';
import { ChoiceRow } from '../widgets/choice-row';

export const KIOSK_FIX_TIMEOUT_MS = 4000;

/** One of a few choices as a row of pressed/unpressed buttons under a label. */
export function ParcelChoice<V extends string>({
  label,
  value,
  options,
  onChange,
}: {
  label: string;
  value: V;
  options: ReadonlyArray<{ value: V; label: string }>;
  onChange: (value: V) => void;
}) {
  return (
    <ChoiceRow
      className="tw-parcel-choice"
      choiceClassName="tw-parcel-option"
      label={label}
      lead={<p className="tw-field-label">{label}</p>}
      choices={options}
      value={value}
      onChange={onChange}
    />
  );
}

/** A searchable area picker; `title` names the field and its sheet. */
export function AreaChoice({
  title,
  options,
  value,
  onChange,
}: {
  title: string;
  options: ReadonlyArray<{ value: string; label: string }>;
  value: string;
  onChange: (id: string) => void;
}) {
  return (
    <SearchableChoice
      options={options}
      value={value}
      onChange={onChange}
      title={title}
      placeholder="Select area…"
      searchPlaceholder="Search area, town or county…"
      emptyText="No area matches that search"
    />
  );
}

/** The delivery speeds as a row of choices. */
export function SpeedChoice({
  label,
  tiers,
  value,
  onChange,
}: {
  label: string;
  tiers: readonly ServiceTier[] | undefined;
  value: string;
  onChange: (tierId: string) => void;
}) {
  return (
    <div className="tw-parcel-speed" role="group" aria-label={label}>
      <p className="tw-field-label">{label}</p>
      {(tiers ?? []).map((tier) => (
        <button
          key={tier.id}
          type="button"
          className="tw-parcel-option"
          aria-pressed={value === tier.id}
          onClick={() => onChange(tier.id)}
        >
          {tierLabel(tier)}
        </button>
      ))}
    </div>
  );
}

/**
 * The device position for finding drop-off kiosks: asked once, the first time `wanted` turns
 * true; the default centre when the device gives none in time.
 */
export function useKioskSearchPoint(wanted: boolean): LatLng | null {
  const [point, setPoint] = useState<LatLng | null>(null);
  const asked = useRef(false);
  useEffect(() => {
    if (!wanted || asked.current) return;
    asked.current = true;
    let live = true;
    void devicePosition(KIOSK_FIX_TIMEOUT_MS).then((fix) => {
      if (live) setPoint(fix ?? DEFAULT_CENTRE);
    });
    return () => {
      live = false;
      asked.current = false;
    };
  }, [wanted]);
  return point;
}

export type HandInMode = 'agent_pickup' | 'kiosk_dropoff';

/**
 * How a sender's parcel reaches the network: an agent picks it up (address and a map spot) or
 * the sender drops it at a nearby kiosk.
 */
export function HandInBlock({
  mode,
  onMode,
  address,
  onAddress,
  pin,
  onPin,
  pickupCentre,
  kioskCentre,
  kioskId,
  onKiosk,
}: {
  mode: HandInMode;
  /** The caller forgets the chosen kiosk when pickup is chosen. */
  onMode: (mode: HandInMode) => void;
  address: string;
  onAddress: (address: string) => void;
  pin: LatLng | null;
  onPin: (pin: LatLng | null) => void;
  pickupCentre: LatLng;
  /** Null while the device position is still being found. */
  kioskCentre: LatLng | null;
  kioskId: string;
  onKiosk: (kioskId: string, name: string) => void;
}) {
  return (
    <>
      <ParcelChoice
        label="How does it reach us?"
        value={mode}
        options={[
          { value: 'agent_pickup', label: 'Agent picks up' },
          { value: 'kiosk_dropoff', label: 'Drop at a kiosk' },
        ]}
        onChange={onMode}
      />
      {mode === 'agent_pickup' ? (
        <>
          <Field label="Pickup address / directions (optional)">
            <TextInput
              value={address}
              placeholder="House, street, landmark…"
              onChange={(e) => onAddress(e.target.value)}
            />
          </Field>
          <div className="tw-parcel-map">
            <p className="tw-field-label">Pickup spot on the map</p>
            <GpsMapPicker
              pin={pin}
              onChange={onPin}
              centre={pickupCentre}
              label="Pickup spot on the map"
            />
          </div>
        </>
      ) : (
        <div>
          <p className="tw-field-label">Nearby kiosks</p>
          <KioskChooser
            centre={kioskCentre}
            value={kioskId}
            onChange={onKiosk}
            emptyText="No kiosks found near you — choose agent pickup instead."
          />
        </div>
      )}
    </>
  );
}

export interface PackageValues {
  size: string;
  weight: string;
  condition: string;
}

/** The package's size, weight and special handling. */
export function PackageFields({
  values,
  types,
  conditionLabel,
  onChange,
}: {
  values: PackageValues;
  types: readonly ServiceType[] | null | undefined;
  conditionLabel: string;
  onChange: (changes: Partial<PackageValues>) => void;
}) {
  return (
    <>
      <Field label="Size">
        <FieldSelect value={values.size} onChange={(size) => onChange({ size })}>
          {sizeCodes(types).map((code) => (
            <option key={code} value={code}>
              {code}
            </option>
          ))}
        </FieldSelect>
      </Field>
      <Field label="Weight (kg)">
        <NumberInput
          kind="weight"
          value={values.weight}
          onText={(weight) => onChange({ weight })}
        />
      </Field>
      <Field label={conditionLabel}>
        <FieldSelect value={values.condition} onChange={(condition) => onChange({ condition })}>
          {CONDITIONS.map((c) => (
            <option key={c.value} value={c.value}>
              {c.label}
            </option>
          ))}
        </FieldSelect>
      </Field>
    </>
  );
}

/** The sender's two declarations: legal contents (the wording is the caller's) and batteries. */
export function Declarations({
  legalText,
  legal,
  batteries,
  onChange,
  className,
}: {
  legalText: string;
  legal: boolean;
  batteries: boolean;
  onChange: (changes: { legal?: boolean; batteries?: boolean }) => void;
  className?: string;
}) {
  return (
    <section className={className} aria-label="Declarations">
      <label className="tw-parcel-check">
        <input
          type="checkbox"
          checked={legal}
          onChange={(e) => onChange({ legal: e.target.checked })}
        />
        {legalText}
      </label>
      <label className="tw-parcel-check">
        <input
          type="checkbox"
          role="switch"
          checked={batteries}
          onChange={(e) => onChange({ batteries: e.target.checked })}
        />
        Contains batteries?
      </label>
    </section>
  );
}
