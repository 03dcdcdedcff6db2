import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useState } from 'react';
import { useApiClient } from '../api/api-context';
import { errorMessage } from '../api/api-error';
import { invalidateKeys, useCachedGet } from '../api/query';
import { useSubmissionKey } from '../api/submission-key';
import { formatMoney, toAmount } from '../formats/money';
import { EMPTY_ID_CHECK, IdCheckBlock, type IdCheckValue } from '../identity/id-check';
import { useIdentity } from '../identity/identity-api';
import { IdentityStatusLine } from '../identity/identity-status-line';
import { DEFAULT_CENTRE, type LatLng } from '../maps/map-geometry';
import { MapSpotPicker } from '../maps/map-spot-picker';
import { Button } from '../widgets/button';
import { Field } from '../widgets/field';
import { TextInput } from '../widgets/text-input';
import { KioskChooser } from './kiosk-chooser';
import {
  AreaChoice,
  Declarations,
  HandInBlock,
  PackageFields,
  ParcelChoice,
  SpeedChoice,
  useKioskSearchPoint,
} from './parcel-form-parts';
import { BookedScreen, PaymentWait } from './parcel-payment';
import { ParcelPhotoTile } from './parcel-photo-tile';
import {
  PRICING_FIELDS,
  bookButtonLabel,
  bookingBody,
  bookingHints,
  bookingReady,
  isLookupPhone,
  isStaffMode,
  quoteBody,
  quoteButton,
  startTier,
  startValues,
  type FormMode,
  type IdentityGate,
  type ParcelDraft,
  type ParcelFormValues,
} from './parcel-form-rules';
import {
  bookParcel,
  parcelKeys,
  requestQuote,
  useParcelAreas,
  usePartyIdentity,
  useServiceTiers,
  useServiceTypes,
  type ParcelArea,
  type ParcelBooking,
  type ParcelQuote,
} from './parcels-api';
import './parcels.css';

const FALLBACK = 'Something went wrong';

export interface ParcelBookingFormProps {
  /** The booking path: "/parcels" for consumers, "/kiosk/parcels" at a counter, "/node/parcels" at a hub. */
  endpoint?: string;
  /** Ask for a walk-in sender (counter and hub). */
  collectSender?: boolean;
  /** The area every parcel leaves from (a hub). */
  fixedOrigin?: { id: string; label: string } | null;
}

interface ConsumerHome {
  homeNeighborhood?: { id: string; name?: string | null } | null;
  homeAddress?: string | null;
  homeLat?: number | null;
  homeLng?: number | null;
}

function areaCentre(area: ParcelArea | undefined): LatLng | null {
  if (!area || typeof area.lat !== 'number' || typeof area.lng !== 'number') return null;
  return { lat: area.lat, lng: area.lng };
}

/**
 * The parcel booking form: where from and to, the package, a quote, the booking and its
 * payment. Consumers book their own parcels; counters and hubs book for walk-in senders.
 *
 * Usage: `<ParcelBookingForm />` (consumer), `<ParcelBookingForm endpoint="/kiosk/parcels"
 * collectSender />` (counter), `<ParcelBookingForm endpoint="/node/parcels" collectSender
 * fixedOrigin={{ id, label }} />` (hub).
 */
export function ParcelBookingForm({
  endpoint = '/parcels',
  collectSender = false,
  fixedOrigin = null,
}: ParcelBookingFormProps) {
  const mode: FormMode = { collectSender, fixedOrigin };
  const staff = isStaffMode(mode);
  const api = useApiClient();
  const queryClient = useQueryClient();
  const areas = useParcelAreas();
  const tiers = useServiceTiers();
  const types = useServiceTypes();
  const identity = useIdentity(!staff);
  const profile = useCachedGet<ConsumerHome>(['consumer', 'profile'], '/consumer/profile', !staff);

  const [draft, setDraft] = useState<ParcelDraft>(() => ({
    values: startValues(fixedOrigin),
    originPin: null,
    destPin: null,
    photoUrl: null,
  }));
  const [quote, setQuote] = useState<ParcelQuote | null>(null);
  const [quoting, setQuoting] = useState(false);
  const [quoteError, setQuoteError] = useState('');
  const [booking, setBooking] = useState<ParcelBooking | null>(null);
  const [booking_, setBookingBusy] = useState(false);
  const [bookError, setBookError] = useState('');
  const [partyValue, setPartyValue] = useState<IdCheckValue>(EMPTY_ID_CHECK);
  const submission = useSubmissionKey();
  const v = draft.values;

  // The speed starts on the "standard" tier once the tiers are known.
  const tierList = tiers.data;
  useEffect(() => {
    if (!tierList || tierList.length === 0) return;
    setDraft((d) =>
      d.values.serviceTierId
        ? d
        : { ...d, values: { ...d.values, serviceTierId: startTier(tierList) } },
    );
  }, [tierList]);

  const set = useCallback(
    (
      changes: Partial<ParcelFormValues>,
      pins: Partial<Pick<ParcelDraft, 'originPin' | 'destPin'>> = {},
    ) => {
      setDraft((d) => ({ ...d, ...pins, values: { ...d.values, ...changes } }));
      if (Object.keys(changes).some((k) => PRICING_FIELDS.has(k as keyof ParcelFormValues)))
        setQuote(null);
    },
    [],
  );

  const senderPhone = v.senderPhone.trim();
  const lookup = collectSender && isLookupPhone(senderPhone);
  const party = usePartyIdentity(endpoint, senderPhone, lookup);
  const gate: IdentityGate = staff
    ? { party: lookup ? party.data : null, partyValue }
    : { consumerStatus: identity.data?.status };

  const devicePoint = useKioskSearchPoint(!staff && v.originMode === 'kiosk_dropoff');

  if (areas.isPending || tiers.isPending) {
    return <p className="tw-parcel-note">Loading booking options…</p>;
  }

  const areaList = areas.data ?? [];
  const options = areaList.map((a) => ({ value: a.id, label: a.label }));
  const originArea = areaList.find((a) => a.id === v.originNeighborhoodId);
  const destArea = areaList.find((a) => a.id === v.destNeighborhoodId);
  const pickupCentre = areaCentre(originArea) ?? devicePoint ?? DEFAULT_CENTRE;
  const destCentre = areaCentre(destArea) ?? DEFAULT_CENTRE;

  if (booking) {
    return booking.paymentStatus === 'paid' ? (
      <BookedScreen
        booking={booking}
        onAnother={() => {
          setBooking(null);
          setQuote(null);
        }}
      />
    ) : (
      <PaymentWait booking={booking} onChange={setBooking} />
    );
  }

  const getQuote = async () => {
    setQuoteError('');
    setQuoting(true);
    try {
      setQuote(await requestQuote(api, quoteBody(v)));
    } catch (error) {
      setQuoteError(errorMessage(error, FALLBACK));
    } finally {
      setQuoting(false);
    }
  };

  const book = async () => {
    if (!quote) return;
    setBookError('');
    setBookingBusy(true);
    const body = bookingBody(draft, quote, mode, gate);
    try {
      const answer = await bookParcel(api, endpoint, body, submission.for(body));
      submission.done();
      setBooking(answer);
      void invalidateKeys(queryClient, [parcelKeys.mine]);
    } catch (error) {
      setBookError(errorMessage(error, FALLBACK));
    } finally {
      setBookingBusy(false);
    }
  };

  const home = profile.data;
  const homeArea = home?.homeNeighborhood ?? null;
  const quoteState = quoteButton(v, mode);
  const ready = quote !== null && bookingReady(draft, mode, gate);
  const identityMissing = !staff && identity.data?.status === 'not_submitted';

  return (
    <div className="tw-parcel-form">
      <section aria-labelledby="parcel-from">
        <h3 id="parcel-from">From{staff ? '' : ' — your location'}</h3>
        {fixedOrigin ? (
          <Field label="Area">
            <p className="tw-parcel-fixed">{`${fixedOrigin.label} (this counter)`}</p>
          </Field>
        ) : (
          <>
            {!staff && homeArea ? (
              <button
                type="button"
                className="tw-parcel-option"
                aria-pressed={
                  v.originNeighborhoodId === homeArea.id &&
                  v.originAddress === (home?.homeAddress ?? '')
                }
                onClick={() =>
                  set(
                    {
                      originNeighborhoodId: homeArea.id,
                      originMode: 'agent_pickup',
                      originAddress: home?.homeAddress ?? '',
                      originKioskId: '',
                    },
                    {
                      originPin:
                        typeof home?.homeLat === 'number' && typeof home?.homeLng === 'number'
                          ? { lat: home.homeLat, lng: home.homeLng }
                          : null,
                    },
                  )
                }
              >
                {`Saved location — ${homeArea.name ?? ''}`}
                {home?.homeAddress ? `, ${home.homeAddress}` : ''}
              </button>
            ) : null}
            <Field label="Area">
              <AreaChoice
                title="Your area"
                options={options}
                value={v.originNeighborhoodId}
                onChange={(id) => set({ originNeighborhoodId: id })}
              />
            </Field>
          </>
        )}
        {!staff ? (
          <HandInBlock
            mode={v.originMode}
            onMode={(originMode) =>
              set(
                originMode === 'agent_pickup' ? { originMode, originKioskId: '' } : { originMode },
              )
            }
            address={v.originAddress}
            onAddress={(originAddress) => set({ originAddress })}
            pin={draft.originPin}
            onPin={(originPin) => setDraft((d) => ({ ...d, originPin }))}
            pickupCentre={pickupCentre}
            kioskCentre={devicePoint}
            kioskId={v.originKioskId}
            onKiosk={(originKioskId) => set({ originKioskId })}
          />
        ) : null}
        <SpeedChoice
          label="Speed"
          tiers={tierList}
          value={v.serviceTierId}
          onChange={(serviceTierId) => set({ serviceTierId })}
        />
      </section>

      <section aria-labelledby="parcel-package">
        <h3 id="parcel-package">Package</h3>
        <PackageFields
          values={v}
          types={types.data}
          conditionLabel="Contents (special handling)"
          onChange={set}
        />
        <Field label="Describe what it looks like, or add a photo">
          <TextInput
            value={v.description}
            placeholder="e.g. brown sealed box"
            onChange={(e) => set({ description: e.target.value })}
          />
        </Field>
        <ParcelPhotoTile
          url={draft.photoUrl}
          onChange={(photoUrl) => setDraft((d) => ({ ...d, photoUrl }))}
        />
      </section>

      {collectSender ? (
        <section aria-labelledby="parcel-sender">
          <h3 id="parcel-sender">Sender (walk-in customer)</h3>
          <p className="tw-parcel-note">
            The customer pays Tawindo directly — an M-Pesa prompt goes to this phone, and the
            booking completes once the money lands. Your commission lands in your wallet.
          </p>
          <Field label="Name">
            <TextInput
              value={v.senderName}
              placeholder="Customer name"
              onChange={(e) => set({ senderName: e.target.value })}
            />
          </Field>
          <Field label="Phone">
            <TextInput
              type="tel"
              value={v.senderPhone}
              onChange={(e) => set({ senderPhone: e.target.value })}
            />
          </Field>
          {lookup ? (
            <IdCheckBlock
              requirement={party.data}
              value={partyValue}
              onChange={setPartyValue}
              who="the sender"
            />
          ) : null}
        </section>
      ) : null}

      <section aria-labelledby="parcel-to">
        <h3 id="parcel-to">To — recipient</h3>
        <Field label="Name">
          <TextInput
            value={v.receiverName}
            onChange={(e) => set({ receiverName: e.target.value })}
          />
        </Field>
        <Field label="Phone">
          <TextInput
            type="tel"
            value={v.receiverPhone}
            onChange={(e) => set({ receiverPhone: e.target.value })}
          />
        </Field>
        <Field label="Their area">
          <AreaChoice
            title="Their area"
            options={options}
            value={v.destNeighborhoodId}
            onChange={(id) => set({ destNeighborhoodId: id, destKioskId: '' }, { destPin: null })}
          />
        </Field>
        <ParcelChoice
          label="How should it reach them?"
          value={v.destMode}
          options={[
            { value: 'agent_delivery', label: 'Agent delivers to them' },
            { value: 'kiosk_pickup', label: 'They pick up at a kiosk' },
          ]}
          onChange={(destMode) =>
            destMode === 'agent_delivery'
              ? set({ destMode, destKioskId: '' })
              : set({ destMode }, { destPin: null })
          }
        />
        {v.destMode === 'agent_delivery' ? (
          <>
            <Field label="Their address / directions">
              <TextInput
                value={v.destAddress}
                placeholder="House, street, landmark…"
                onChange={(e) => set({ destAddress: e.target.value })}
              />
            </Field>
            <div className="tw-parcel-map">
              <p className="tw-field-label">Their location on the map (optional)</p>
              <MapSpotPicker
                pin={draft.destPin}
                onChange={(destPin) => setDraft((d) => ({ ...d, destPin }))}
                centre={destCentre}
                hint="Tap the map to drop a PIN on the recipient's exact spot. Drag to move around."
                label="Their location on the map"
              />
            </div>
          </>
        ) : (
          <div>
            <p className="tw-field-label">Kiosks near their area</p>
            {destArea ? (
              <KioskChooser
                centre={destCentre}
                value={v.destKioskId}
                onChange={(destKioskId) => set({ destKioskId })}
                emptyText="No kiosks found near that area — choose agent delivery instead."
              />
            ) : (
              <p className="tw-parcel-note">Pick their area first.</p>
            )}
          </div>
        )}
      </section>

      <Declarations
        legalText="I confirm the contents are legal — no poisons, drugs, weapons, explosives or corrosives."
        legal={v.legal}
        batteries={v.batteries}
        onChange={set}
      />

      {identityMissing ? (
        <section className="tw-parcel-identity" aria-label="Identity">
          <h3>🪪 Send us your ID first</h3>
          <p>
            A parcel is handed to a person and taken by a person, so we ask both of you once — the
            rider checks your card when they collect it. It is a photo of your ID and a selfie
            holding it.
          </p>
          <IdentityStatusLine identity={identity.data} />
        </section>
      ) : null}

      {quote ? (
        <div className="tw-parcel-quote" aria-label="Quote">
          <p>
            <span>Total</span> <strong>{formatMoney(quote.price)}</strong>
          </p>
          <p className="tw-small">
            {`Base ${formatMoney(quote.breakdown?.base)}`}
            {toAmount(quote.breakdown?.conditionSurcharge) > 0
              ? ` · handling ${formatMoney(quote.breakdown?.conditionSurcharge)}`
              : ''}
          </p>
        </div>
      ) : null}

      {quote ? (
        <>
          <Button disabled={!ready} busy={booking_} busyText="Booking…" onClick={() => void book()}>
            {bookButtonLabel(quote, mode)}
          </Button>
          {bookingHints(draft).map((hint) => (
            <p key={hint} className="tw-parcel-note">
              {hint}
            </p>
          ))}
          {bookError ? (
            <p className="tw-error" role="alert">
              {bookError}
            </p>
          ) : null}
        </>
      ) : (
        <>
          <Button
            disabled={!quoteState.enabled}
            busy={quoting}
            busyText="Pricing…"
            onClick={() => void getQuote()}
          >
            {quoteState.label}
          </Button>
          {quoteError ? (
            <p className="tw-error" role="alert">
              {quoteError}
            </p>
          ) : null}
        </>
      )}
    </div>
  );
}
