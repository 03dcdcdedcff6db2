import { useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { MapSpotPicker } from '../../core/maps/map-spot-picker';
import { Button } from '../../core/widgets/button';
import { Field } from '../../core/widgets/field';
import { Icon } from '../../core/widgets/icon';
import { SearchableChoice } from '../../core/widgets/searchable-choice';
import { TextInput } from '../../core/widgets/text-input';
import { useNeighborhoods, type Neighborhood } from '../consumer-api';
import {
  numberOrNull,
  useSaveAddress,
  useSavedAddressList,
  type SavedAddress,
} from './checkout-api';
import './cart.css';

/** Where a map opens without a pin or an area: the centre of Nairobi. */
export const NAIROBI = { lat: -1.286389, lng: 36.817223 };
const NEW = 'new';

export interface DeliveryPlace {
  zone: string;
  address: string;
  pin: { lat: number; lng: number } | null;
}

export function pinOf(address: Pick<SavedAddress, 'lat' | 'lng'>) {
  const lat = numberOrNull(address.lat);
  const lng = numberOrNull(address.lng);
  return lat !== null && lng !== null ? { lat, lng } : null;
}

/** The map's centre: the chosen area's centre when known, else Nairobi's. */
export function useAreaCentre(zone: string) {
  const areas = useNeighborhoods().data;
  const area = (Array.isArray(areas) ? areas : []).find((a) => a.id === zone) as
    (Neighborhood & { lat?: number | string; lng?: number | string }) | undefined;
  const lat = numberOrNull(area?.lat);
  const lng = numberOrNull(area?.lng);
  return lat !== null && lng !== null ? { lat, lng } : NAIROBI;
}

export function AreaChoice({
  value,
  onChange,
  title,
  placeholder,
}: {
  value: string;
  onChange: (id: string) => void;
  title: string;
  placeholder: string;
}) {
  const areas = useNeighborhoods().data;
  const options = (Array.isArray(areas) ? areas : []).map((a) => ({
    value: a.id,
    label: a.label || a.name || a.id,
  }));
  return (
    <SearchableChoice
      options={options}
      value={value || null}
      onChange={onChange}
      title={title}
      placeholder={placeholder}
      searchPlaceholder="Search area, town or county…"
      emptyText="No area matches that search"
    />
  );
}

/** Saved addresses as chips, or a new address with its area, directions and map spot. */
export function DeliveryAddressPicker({
  value,
  onChange,
}: {
  value: DeliveryPlace;
  onChange: (next: DeliveryPlace) => void;
}) {
  const saved = useSavedAddressList();
  const addresses = Array.isArray(saved.data) ? saved.data : [];
  const [chosen, setChosen] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [name, setName] = useState('');
  const [note, setNote] = useState('');
  const save = useSaveAddress();
  const centre = useAreaCentre(value.zone);
  const latest = useRef(value);
  latest.current = value;

  const pick = (address: SavedAddress) => {
    setChosen(address.id);
    onChange({
      zone: address.neighborhood?.id ?? '',
      address: address.address,
      pin: pinOf(address),
    });
  };

  // The first time the list arrives: a typed address wins, else the default (or first) one.
  const loaded = saved.isSuccess;
  useEffect(() => {
    if (!loaded || chosen !== null) return;
    const list = Array.isArray(saved.data) ? saved.data : [];
    if (list.length === 0) return;
    const typed = latest.current.zone !== '' || latest.current.address.trim() !== '';
    if (typed) setChosen(NEW);
    else pick(list.find((a) => a.isDefault) ?? list[0]);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- only when the list first arrives
  }, [loaded]);

  const current = addresses.find((a) => a.id === chosen);
  const isNew = !current;
  const canSave = name.trim() !== '' && value.zone !== '' && value.address.trim() !== '';

  async function saveAddress() {
    setNote('');
    try {
      const made = await save.mutateAsync({
        body: {
          label: name.trim(),
          address: value.address.trim(),
          neighborhoodId: value.zone,
          ...(value.pin ? { lat: value.pin.lat, lng: value.pin.lng } : {}),
        },
      });
      setNote('Address saved — it’ll be one tap next time.');
      setSaving(false);
      setName('');
      if (made?.id) setChosen(made.id);
    } catch (error) {
      setNote(errorMessage(error, 'Could not save the address — try again.'));
    }
  }

  return (
    <div className="checkout-section">
      {addresses.length > 0 ? (
        <div className="checkout-chips" role="radiogroup" aria-label="Deliver to">
          <span className="tw-field-label">Deliver to</span>
          {addresses.map((a) => (
            <button
              key={a.id}
              type="button"
              role="radio"
              aria-checked={chosen === a.id}
              className="checkout-chip"
              onClick={() => pick(a)}
            >
              <Icon name={a.isDefault ? 'star' : 'pin'} decorative /> {a.label}
              <small>{a.address}</small>
            </button>
          ))}
          <button
            type="button"
            role="radio"
            aria-checked={isNew}
            className="checkout-chip"
            onClick={() => {
              setChosen(NEW);
              onChange({ zone: '', address: '', pin: null });
            }}
          >
            <Icon name="plus" decorative /> New address
          </button>
        </div>
      ) : null}
      {isNew || !current?.neighborhood ? (
        <Field label="Delivery area">
          <AreaChoice
            value={value.zone}
            onChange={(zone) => onChange({ ...value, zone })}
            title="Delivery area"
            placeholder="Select your area…"
          />
        </Field>
      ) : null}
      <Field label="Address / directions">
        <TextInput
          value={value.address}
          placeholder="House, street, landmark…"
          onChange={(e) => onChange({ ...value, address: e.target.value })}
        />
      </Field>
      <Field label="Delivery spot on the map">
        <MapSpotPicker
          pin={value.pin}
          centre={centre}
          label="Delivery spot on the map"
          onChange={(pin) => onChange({ ...latest.current, pin })}
        />
      </Field>
      {isNew ? (
        <>
          <label className="tw-check">
            <input type="checkbox" checked={saving} onChange={(e) => setSaving(e.target.checked)} />
            Save this address for next time
          </label>
          {saving ? (
            <div className="checkout-row">
              <TextInput
                aria-label="Address name"
                value={name}
                placeholder="Name it — Home, Work, Mum's place…"
                onChange={(e) => setName(e.target.value)}
              />
              <Button
                variant="ghost"
                disabled={!canSave}
                busy={save.isPending}
                onClick={() => void saveAddress()}
              >
                Save
              </Button>
            </div>
          ) : null}
        </>
      ) : null}
      {note ? (
        <p className="tw-small" role="status">
          {note}
        </p>
      ) : null}
    </div>
  );
}
