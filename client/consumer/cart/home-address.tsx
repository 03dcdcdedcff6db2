import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { takePromptTarget } from '../../core/settings/profile-prompt';
import { MapSpotPicker } from '../../core/maps/map-spot-picker';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import { AreaChoice, pinOf, useAreaCentre } from './address-picker';
import {
  useDeleteAddress,
  useMakeDefaultAddress,
  useSaveAddress,
  useSavedAddressList,
  type SavedAddress,
} from './checkout-api';
import './cart.css';

const SAVE_FAILED = 'Could not save the address — try again.';

function AddressForm({
  editing,
  first,
  onDone,
}: {
  editing: SavedAddress | null;
  first: boolean;
  onDone: () => void;
}) {
  const [label, setLabel] = useState(editing?.label ?? (first ? 'Home' : ''));
  const [address, setAddress] = useState(editing?.address ?? '');
  const [zone, setZone] = useState(editing?.neighborhood?.id ?? '');
  const [pin, setPin] = useState(editing ? pinOf(editing) : null);
  const [makeDefault, setMakeDefault] = useState(false);
  const [error, setError] = useState('');
  const save = useSaveAddress();
  const centre = useAreaCentre(zone);
  const ready = label.trim() !== '' && address.trim() !== '' && zone !== '';

  async function submit() {
    setError('');
    try {
      await save.mutateAsync({
        id: editing?.id,
        body: {
          label: label.trim(),
          address: address.trim(),
          neighborhoodId: zone,
          ...(pin ? { lat: pin.lat, lng: pin.lng } : {}),
          ...(editing ? {} : { isDefault: first || makeDefault }),
        },
      });
      onDone();
    } catch {
      setError(SAVE_FAILED);
    }
  }

  return (
    <form
      className="checkout-section checkout-box"
      aria-label={editing ? 'Edit address' : 'Add address'}
      onSubmit={(e) => {
        e.preventDefault();
        if (ready) void submit();
      }}
    >
      <h3>{editing ? 'Edit address' : 'Add address'}</h3>
      <Field label="Label">
        <TextInput
          value={label}
          placeholder="Home, Work, Mum's place…"
          onChange={(e) => setLabel(e.target.value)}
        />
      </Field>
      <Field label="Address / directions">
        <TextInput
          value={address}
          placeholder="House, street, landmark…"
          onChange={(e) => setAddress(e.target.value)}
        />
      </Field>
      <Field label="Neighbourhood">
        <AreaChoice
          value={zone}
          onChange={setZone}
          title="Neighbourhood"
          placeholder="Select the area…"
        />
      </Field>
      <Field label="Spot on the map">
        <MapSpotPicker pin={pin} onChange={setPin} centre={centre} label="Spot on the map" />
      </Field>
      {!editing && !first ? (
        <label className="tw-check">
          <input
            type="checkbox"
            checked={makeDefault}
            onChange={(e) => setMakeDefault(e.target.checked)}
          />
          Make this my default / home address
        </label>
      ) : null}
      <Button type="submit" disabled={!ready} busy={save.isPending} busyText="Saving…">
        Save address
      </Button>
      <Button variant="ghost" onClick={onDone}>
        Cancel
      </Button>
      {error ? (
        <p className="tw-error" role="alert">
          {error}
        </p>
      ) : null}
    </form>
  );
}

/** The saved addresses; the default one is the home address. */
export function SavedAddressesView() {
  const list = useSavedAddressList();
  const addresses = Array.isArray(list.data) ? list.data : [];
  // Sent here by the profile prompt's address step: the form opens at once.
  const [form, setForm] = useState<{ editing: SavedAddress | null } | null>(() =>
    takePromptTarget('address') ? { editing: null } : null,
  );
  const makeDefault = useMakeDefaultAddress();
  const remove = useDeleteAddress();
  const [error, setError] = useState('');
  const run = (work: Promise<unknown>) => {
    setError('');
    work.catch((failure: unknown) => setError(errorMessage(failure)));
  };

  return (
    <div className="checkout">
      <p>
        Save the places you deliver to. The <strong>default</strong> is your home address — the
        fallback whenever <strong>Near me</strong> is off.
      </p>
      {list.isPending ? (
        <Spinner />
      ) : addresses.length === 0 ? (
        <EmptyText icon="house-simple">No saved addresses yet — add your home below.</EmptyText>
      ) : (
        <ul className="cart-lines" aria-label="Saved addresses">
          {addresses.map((a) => (
            <li key={a.id} className="checkout-box">
              <strong>{a.label}</strong>
              {a.isDefault ? <span className="tw-badge"> Default · Home</span> : null}
              <p className="tw-small">{a.address}</p>
              {a.neighborhood?.name ? <p className="tw-small">{a.neighborhood.name}</p> : null}
              <div className="checkout-chips">
                {a.isDefault ? null : (
                  <Button variant="ghost" onClick={() => run(makeDefault.mutateAsync(a.id))}>
                    Make default
                  </Button>
                )}
                <Button variant="ghost" onClick={() => setForm({ editing: a })}>
                  Edit
                </Button>
                <Button variant="danger" onClick={() => run(remove.mutateAsync(a.id))}>
                  Delete
                </Button>
              </div>
            </li>
          ))}
        </ul>
      )}
      {error ? (
        <p className="tw-error" role="alert">
          {error}
        </p>
      ) : null}
      {form ? (
        <AddressForm
          key={form.editing?.id ?? 'new'}
          editing={form.editing}
          first={addresses.length === 0}
          onDone={() => setForm(null)}
        />
      ) : (
        <Button icon="plus" onClick={() => setForm({ editing: null })}>
          Add address
        </Button>
      )}
    </div>
  );
}
