import { useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { invalidateKeys } from '../../core/api/query';
import { useSubmissionKey } from '../../core/api/submission-key';
import { formatMoney } from '../../core/formats/money';
import { DEFAULT_CENTRE, type LatLng } from '../../core/maps/map-geometry';
import {
  AreaChoice,
  Declarations,
  HandInBlock,
  PackageFields,
  SpeedChoice,
  useKioskSearchPoint,
} from '../../core/parcels/parcel-form-parts';
import { ParcelPhotoTile } from '../../core/parcels/parcel-photo-tile';
import {
  parcelKeys,
  useParcelAreas,
  useServiceTiers,
  useServiceTypes,
} from '../../core/parcels/parcels-api';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import { FieldSelect } from '../../core/widgets/field-select';
import {
  bookSendAbroad,
  intlKeys,
  quoteSendAbroad,
  useIntlOptions,
  type SendAbroadAnswer,
  type SendAbroadQuote,
} from './intl-api';
import {
  ABROAD_PRICING_FIELDS,
  abroadBookBody,
  abroadBookReady,
  abroadQuoteBody,
  abroadQuoteReady,
  phoneForCountry,
  startAbroadValues,
  type SendAbroadValues,
} from './intl-rules';
import './abroad.css';
import { FormError } from '../../core/session/form-parts';

const FALLBACK = 'Something went wrong';

/** The parcel that goes abroad: local delivery to the partner's processing centre, paid now. */
export function SendAbroadForm({ onList }: { onList?: () => void }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const options = useIntlOptions();
  const areas = useParcelAreas();
  const tiers = useServiceTiers();
  const types = useServiceTypes();
  const [v, setV] = useState<SendAbroadValues>(startAbroadValues);
  const [pin, setPin] = useState<LatLng | null>(null);
  const [photoUrl, setPhotoUrl] = useState<string | null>(null);
  const [kioskName, setKioskName] = useState('');
  const [quote, setQuote] = useState<SendAbroadQuote | null>(null);
  const [quoting, setQuoting] = useState(false);
  const [quoteError, setQuoteError] = useState('');
  const [booking, setBooking] = useState(false);
  const [bookError, setBookError] = useState('');
  const [booked, setBooked] = useState<SendAbroadAnswer | null>(null);
  const submission = useSubmissionKey();

  const set = (changes: Partial<SendAbroadValues>) => {
    setV((old) => ({ ...old, ...changes }));
    if (Object.keys(changes).some((k) => ABROAD_PRICING_FIELDS.has(k as keyof SendAbroadValues)))
      setQuote(null);
  };

  const devicePoint = useKioskSearchPoint(v.mode === 'kiosk_dropoff');

  if (options.isPending || areas.isPending || tiers.isPending) return <Spinner />;
  const countries = (options.data ?? []).filter((c) => c.sendAbroadAvailable);
  if (countries.length === 0)
    return (
      <EmptyText>
        Sending abroad isn't available yet — no international partner has a local processing centre.
      </EmptyText>
    );
  const country = countries.find((c) => c.id === v.countryId);
  const areaList = areas.data ?? [];
  const areaOptions = areaList.map((a) => ({ value: a.id, label: a.label }));
  const area = areaList.find((a) => a.id === v.areaId);
  const centre =
    area && typeof area.lat === 'number' && typeof area.lng === 'number'
      ? { lat: area.lat, lng: area.lng }
      : DEFAULT_CENTRE;

  if (booked) {
    return (
      <Booked
        answer={booked}
        quote={quote}
        dropoff={v.mode === 'kiosk_dropoff'}
        kioskName={kioskName}
        country={country?.name ?? ''}
        onList={onList}
      />
    );
  }

  const chooseCountry = (countryId: string) => {
    const next = countries.find((c) => c.id === countryId);
    set({
      countryId,
      ...(next
        ? {
            recipientPhone: phoneForCountry(
              v.recipientPhone,
              next.phoneCode,
              countries.map((c) => c.phoneCode),
            ),
          }
        : {}),
    });
  };

  const getQuote = async () => {
    setQuoting(true);
    setQuoteError('');
    try {
      setQuote(await quoteSendAbroad(api, abroadQuoteBody(v)));
    } catch (failure) {
      setQuoteError(errorMessage(failure, FALLBACK));
    } finally {
      setQuoting(false);
    }
  };

  const book = async () => {
    if (!quote) return;
    setBooking(true);
    setBookError('');
    const body = abroadBookBody(v, quote, pin, photoUrl);
    try {
      const answer = await bookSendAbroad(api, body, submission.for(body));
      submission.done();
      setBooked(answer);
      void invalidateKeys(queryClient, [intlKeys.requests, intlKeys.invoices, parcelKeys.mine]);
    } catch (failure) {
      setBookError(errorMessage(failure, FALLBACK));
    } finally {
      setBooking(false);
    }
  };

  const quoteReady = abroadQuoteReady(v);
  const bookReady = abroadBookReady(v);

  return (
    <div className="intl-form">
      <section className="intl-section" aria-labelledby="abroad-destination">
        <h3 id="abroad-destination">Destination</h3>
        <Field label="Country">
          <FieldSelect value={v.countryId} onChange={chooseCountry}>
            <option value="">Select country…</option>
            {countries.map((c) => (
              <option key={c.id} value={c.id}>
                {c.name}
              </option>
            ))}
          </FieldSelect>
        </Field>
      </section>

      <section className="intl-section" aria-labelledby="abroad-recipient">
        <h3 id="abroad-recipient">Recipient</h3>
        <Field label="Name">
          <TextInput
            value={v.recipientName}
            onChange={(e) => set({ recipientName: e.target.value })}
          />
        </Field>
        <Field label={`Phone${country ? ` (${country.phoneCode}…)` : ' (with country code)'}`}>
          <TextInput
            type="tel"
            value={v.recipientPhone}
            placeholder={country ? `${country.phoneCode}…` : '+1…'}
            onChange={(e) => set({ recipientPhone: e.target.value })}
          />
        </Field>
        <Field label="Email">
          <TextInput
            type="email"
            value={v.recipientEmail}
            placeholder="name@example.com"
            onChange={(e) => set({ recipientEmail: e.target.value })}
          />
        </Field>
        <Field label={`Delivery address${country ? ` in ${country.name}` : ''}`}>
          <TextInput
            value={v.recipientAddress}
            placeholder="Street, city, state/region, postal code"
            onChange={(e) => set({ recipientAddress: e.target.value })}
          />
        </Field>
      </section>

      <section className="intl-section" aria-labelledby="abroad-parcel">
        <h3 id="abroad-parcel">Parcel</h3>
        <Field label="What's inside? (declared contents)">
          <TextInput
            value={v.contents}
            placeholder="e.g. 2 kg coffee beans, gift clothes…"
            onChange={(e) => set({ contents: e.target.value })}
          />
        </Field>
        <PackageFields
          values={v}
          types={types.data}
          conditionLabel="Special handling"
          onChange={set}
        />
        <ParcelPhotoTile
          url={photoUrl}
          onChange={setPhotoUrl}
          caption="A photo helps identify your parcel along the way."
        />
      </section>

      <section className="intl-section" aria-labelledby="abroad-location">
        <h3 id="abroad-location">Your location</h3>
        <Field label="Area">
          <AreaChoice
            title="Your area"
            options={areaOptions}
            value={v.areaId}
            onChange={(areaId) => set({ areaId })}
          />
        </Field>
        <HandInBlock
          mode={v.mode}
          onMode={(mode) => set(mode === 'agent_pickup' ? { mode, kioskId: '' } : { mode })}
          address={v.pickupAddress}
          onAddress={(pickupAddress) => set({ pickupAddress })}
          pin={pin}
          onPin={setPin}
          pickupCentre={centre}
          kioskCentre={devicePoint}
          kioskId={v.kioskId}
          onKiosk={(kioskId, name) => {
            set({ kioskId });
            setKioskName(name);
          }}
        />
        <SpeedChoice
          label="Local delivery speed"
          tiers={tiers.data}
          value={v.tierId}
          onChange={(tierId) => set({ tierId })}
        />
      </section>

      <Declarations
        className="intl-section"
        legalText="I confirm the contents are legal to ship — no poisons, drugs, weapons, explosives or corrosives."
        legal={v.legal}
        batteries={v.batteries}
        onChange={set}
      />

      <p className="tw-parcel-note">
        You pay the <strong>local delivery</strong> when you submit. The{' '}
        <strong>international</strong> component is only charged once your parcel reaches the
        international processing centre — it's examined there and the partner generates an invoice
        (the amount isn't known until then), sent to you under <strong>Me → Invoices</strong>. Once
        you settle it, your parcel is on its way and the partner updates its status.
      </p>

      {quote ? (
        <div className="tw-parcel-quote intl-quote" aria-label="Quote">
          <p>
            <span>Local delivery — pay now</span> <strong>{formatMoney(quote.price)}</strong>
          </p>
          <p className="tw-small">
            {`To the ${quote.partner.name} international processing centre (${quote.processingCentre?.neighborhood ?? ''}${quote.processingCentre?.address ? ` — ${quote.processingCentre.address}` : ''})`}
          </p>
          <p>
            <span>International delivery</span> <strong>Invoiced later</strong>
          </p>
        </div>
      ) : null}

      {quote ? (
        <>
          <Button
            disabled={!bookReady}
            busy={booking}
            busyText="Booking…"
            onClick={() => void book()}
          >
            {`Pay local delivery & book · ${formatMoney(quote.price)}`}
          </Button>
          {!bookReady ? (
            <p className="tw-parcel-note">
              Fill the recipient's name, phone (with country code), email and address, describe the
              contents, and confirm the contents are legal.
            </p>
          ) : null}
          <FormError message={bookError} className="tw-error" />
        </>
      ) : (
        <>
          <Button
            disabled={!quoteReady}
            busy={quoting}
            busyText="Pricing…"
            onClick={() => void getQuote()}
          >
            Get local delivery quote
          </Button>
          <FormError message={quoteError} className="tw-error" />
        </>
      )}
    </div>
  );
}

function Booked({
  answer,
  quote,
  dropoff,
  kioskName,
  country,
  onList,
}: {
  answer: SendAbroadAnswer;
  quote: SendAbroadQuote | null;
  dropoff: boolean;
  kioskName: string;
  country: string;
  onList?: () => void;
}) {
  const partner = answer.logisticsCompany?.name ?? quote?.partner.name ?? '';
  const local = answer.localParcelBooking;
  return (
    <section className="intl-done" aria-label="International parcel booked!">
      <h3>International parcel booked!</h3>
      <p className="tw-parcel-code">{answer.code}</p>
      <p>
        {`Local delivery ${local?.trackingCode ?? ''} to the ${partner} processing centre is paid (${formatMoney(local?.price)}).`}
      </p>
      {dropoff ? (
        <p>{`Drop your parcel at ${kioskName || 'the kiosk you picked'} to start its journey.`}</p>
      ) : local?.pickupPin ? (
        <p className="tw-parcel-pin">{`Pickup PIN: ${local.pickupPin}`}</p>
      ) : null}
      <p>
        The international leg is charged separately: once your parcel reaches the processing centre
        it is examined and {partner} generates an invoice — the amount isn't known until then.
        You'll find it under <strong>Me → Invoices</strong>. Settle it and your parcel is on its way
        to {answer.country?.name || country}, with status updates as it travels.
      </p>
      {onList ? <Button onClick={onList}>My international parcels</Button> : null}
    </section>
  );
}
