import { useQueryClient } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { invalidateKeys, useCachedGet } from '../../core/api/query';
import { useSubmissionKey } from '../../core/api/submission-key';
import { useParcelAreas } from '../../core/parcels/parcels-api';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { SearchableChoice } from '../../core/widgets/searchable-choice';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import {
  intlKeys,
  requestBuy,
  requestSend,
  useIntlOptions,
  useIntlRequests,
  type IntlRequest,
} from './intl-api';
import {
  buyReady,
  kindLabel,
  localLegLine,
  requestStatusText,
  requestSummary,
  sendBody,
  sendReady,
  type DeliverTo,
  type SendToMeValues,
} from './intl-rules';
import { FieldSelect } from '../../core/widgets/field-select';
import { InvoiceBreakdown, InvoicePaymentBlock } from './invoices';
import { SendAbroadForm } from './send-abroad-form';
import './abroad.css';
import { FieldPhoneInput, FormError } from '../../core/session/form-parts';
import { phoneProblem } from '../../core/formats/phone';

type Screen = 'menu' | 'abroad' | 'buy' | 'send' | 'list';

const MENU: ReadonlyArray<{ key: Exclude<Screen, 'menu'>; title: string; text: string }> = [
  {
    key: 'abroad',
    title: 'Send abroad',
    text: 'Send a parcel to another country — pay the local delivery now, the international leg is invoiced at the processing centre.',
  },
  {
    key: 'buy',
    title: 'Buy for me',
    text: 'Pick a product on Amazon, eBay & co — our international partner buys it and ships it to your door.',
  },
  {
    key: 'send',
    title: 'Send to me',
    text: "Someone abroad has something for you? We'll send them the address of our partner warehouse — then we bring it home to you.",
  },
  {
    key: 'list',
    title: 'My international parcels',
    text: 'Track requests, settle invoices, follow your parcels.',
  },
];

const FALLBACK = 'Something went wrong';

/** The Parcels tab's "International" view: its menu and the screens it opens. */
export function InternationalView() {
  const [screen, setScreen] = useState<Screen>('menu');
  const toMenu = () => setScreen('menu');
  const toList = () => setScreen('list');
  if (screen === 'menu') {
    return (
      <ul className="intl-menu" aria-label="International">
        {MENU.map((entry) => (
          <li key={entry.key}>
            <button type="button" className="intl-menu-entry" onClick={() => setScreen(entry.key)}>
              <strong>{entry.title}</strong>
              <span className="tw-small">{entry.text}</span>
            </button>
          </li>
        ))}
      </ul>
    );
  }
  return (
    <div className="intl-screen">
      <button type="button" className="tw-link intl-back" onClick={toMenu}>
        <span aria-hidden="true">‹</span> International
      </button>
      {screen === 'abroad' ? <SendAbroadForm onList={toList} /> : null}
      {screen === 'buy' ? <BuyForMe onList={toList} /> : null}
      {screen === 'send' ? <SendToMe onList={toList} /> : null}
      {screen === 'list' ? <MyInternationalParcels onNew={toMenu} /> : null}
    </div>
  );
}

interface HomeProfile {
  homeNeighborhood?: { id: string; name?: string | null } | null;
  neighborhood?: { id: string; name?: string | null } | null;
  homeAddress?: string | null;
}

/** "Deliver to": the saved location in one tap, else an area and an address. */
function DeliverToBlock({
  value,
  onChange,
}: {
  value: DeliverTo;
  onChange: (value: DeliverTo) => void;
}) {
  const areas = useParcelAreas();
  const profile = useCachedGet<HomeProfile>(['consumer', 'profile'], '/consumer/profile');
  const home = profile.data?.homeNeighborhood ?? profile.data?.neighborhood ?? null;
  const homeAddress = profile.data?.homeAddress ?? '';
  const options = (areas.data ?? []).map((a) => ({ value: a.id, label: a.label }));
  return (
    <section className="intl-section" aria-labelledby="intl-deliver-to">
      <h3 id="intl-deliver-to">Deliver to</h3>
      {home ? (
        <button
          type="button"
          className="tw-parcel-option"
          aria-pressed={value.areaId === home.id && value.address === homeAddress}
          onClick={() => onChange({ areaId: home.id, address: homeAddress })}
        >
          {`Saved location — ${home.name ?? ''}`}
          {homeAddress ? `, ${homeAddress}` : ''}
        </button>
      ) : null}
      <Field label="Area">
        <SearchableChoice
          options={options}
          value={value.areaId}
          onChange={(areaId) => onChange({ ...value, areaId })}
          title="Delivery area"
          placeholder="Select your area…"
          searchPlaceholder="Search area, town or county…"
          emptyText="No area matches that search"
        />
      </Field>
      <Field label="Address / directions">
        <TextInput
          value={value.address}
          placeholder="House, street, landmark…"
          onChange={(e) => onChange({ ...value, address: e.target.value })}
        />
      </Field>
    </section>
  );
}

function Done({
  title,
  code,
  children,
  onList,
}: {
  title: string;
  code: string;
  children: ReactNode;
  onList: () => void;
}) {
  return (
    <section className="intl-done" aria-label={title}>
      <h3>{title}</h3>
      <p className="tw-parcel-code">{code}</p>
      {children}
      <Button onClick={onList}>My international parcels</Button>
    </section>
  );
}

function InvoicesHint() {
  return (
    <>
      {' '}
      <strong>Me → Invoices</strong>{' '}
    </>
  );
}

function useWrite<T>(run: (key: string, body: Record<string, unknown>) => Promise<T>) {
  const queryClient = useQueryClient();
  const submission = useSubmissionKey();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [done, setDone] = useState<T | null>(null);
  const send = async (body: Record<string, unknown>) => {
    setBusy(true);
    setError('');
    try {
      const answer = await run(submission.for(body), body);
      submission.done();
      setDone(answer);
      void invalidateKeys(queryClient, [intlKeys.requests]);
    } catch (failure) {
      setError(errorMessage(failure, FALLBACK));
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, done, send };
}

function BuyForMe({ onList }: { onList: () => void }) {
  const api = useApiClient();
  const options = useIntlOptions();
  const [platformId, setPlatformId] = useState('');
  const [productUrl, setProductUrl] = useState('');
  const [deliver, setDeliver] = useState<DeliverTo>({ areaId: '', address: '' });
  const write = useWrite((key, body) => requestBuy(api, body, key));

  if (options.isPending) return <Spinner />;
  const countries = options.data ?? [];
  const platforms = countries.flatMap((c) =>
    c.shoppingPlatforms.map((p) => ({ id: p.id, label: `${p.name} — ${c.name}` })),
  );
  if (write.done) {
    const partner = write.done.logisticsCompany?.name || 'Our partner';
    return (
      <Done title="Request sent to a partner!" code={write.done.code} onList={onList}>
        <p>
          {partner} will price your order and send an invoice — you'll find it under
          <InvoicesHint />
          with the full cost breakdown.
        </p>
      </Done>
    );
  }
  if (platforms.length === 0)
    return (
      <EmptyText>
        Buy-for-me isn't available yet — no international shopping platforms are active.
      </EmptyText>
    );
  const ready = buyReady({ platformId, productUrl, ...deliver });
  return (
    <form
      className="intl-form"
      onSubmit={(e) => {
        e.preventDefault();
        if (!ready) return;
        void write.send({
          shoppingPlatformId: platformId,
          productUrl: productUrl.trim(),
          destNeighborhoodId: deliver.areaId,
          deliveryAddress: deliver.address.trim(),
        });
      }}
    >
      <h3>Buy for me</h3>
      <Field label="Platform & country">
        <FieldSelect value={platformId} onChange={setPlatformId}>
          <option value="">Select…</option>
          {platforms.map((p) => (
            <option key={p.id} value={p.id}>
              {p.label}
            </option>
          ))}
        </FieldSelect>
      </Field>
      <Field label="Product URL">
        <TextInput
          type="url"
          value={productUrl}
          placeholder="https://www.amazon.com/dp/B0…"
          onChange={(e) => setProductUrl(e.target.value)}
        />
      </Field>
      <DeliverToBlock value={deliver} onChange={setDeliver} />
      <p className="tw-parcel-note">
        The partner in that country sends you an invoice covering the product, international & local
        delivery and the forex surcharge — all in your currency. Your order ships once you settle
        it.
      </p>
      <Button type="submit" disabled={!ready} busy={write.busy} busyText="Sending…">
        Request invoice
      </Button>
      <FormError message={write.error} className="tw-error" />
    </form>
  );
}

function SendToMe({ onList }: { onList: () => void }) {
  const api = useApiClient();
  const options = useIntlOptions();
  const [v, setV] = useState<SendToMeValues>({
    senderName: '',
    senderEmail: '',
    senderPhone: '',
    countryId: '',
    warehouseId: '',
    areaId: '',
    address: '',
  });
  const write = useWrite((key, body) => requestSend(api, body, key));
  const [phoneError, setPhoneError] = useState('');
  const set = (changes: Partial<SendToMeValues>) => setV((old) => ({ ...old, ...changes }));

  if (options.isPending) return <Spinner />;
  const countries = options.data ?? [];
  if (write.done) {
    const answer = write.done;
    const warehouse = answer.intlWarehouse
      ? `${answer.intlWarehouse.name} (${answer.intlWarehouse.address ?? ''})`
      : `the ${answer.logisticsCompany?.name ?? ''} warehouse`;
    return (
      <Done title="Send request delivered!" code={answer.code} onList={onList}>
        <p>
          {`We've sent ${v.senderName.trim() || 'the sender'} your parcel request with your name, phone number and exactly how to address the parcel to ${warehouse} in ${answer.country?.name ?? ''}. You'll be notified the moment it arrives there.`}
        </p>
      </Done>
    );
  }
  if (countries.length === 0)
    return (
      <EmptyText>
        Send-to-me isn't available yet — no country has an active international partner.
      </EmptyText>
    );
  const country = countries.find((c) => c.id === v.countryId);
  const warehouses = country?.warehouses ?? [];
  const shown =
    warehouses.length === 1 ? warehouses[0] : warehouses.find((w) => w.id === v.warehouseId);
  const ready = sendReady(v);
  return (
    <form
      className="intl-form"
      onSubmit={(e) => {
        e.preventDefault();
        if (!ready) return;
        // The phone is optional beside the e-mail, but one that is given must be reachable.
        const problem = v.senderPhone ? phoneProblem(v.senderPhone) : null;
        setPhoneError(problem ?? '');
        if (!problem) void write.send(sendBody(v));
      }}
    >
      <h3>Who is sending it?</h3>
      <Field label="Sender name">
        <TextInput value={v.senderName} onChange={(e) => set({ senderName: e.target.value })} />
      </Field>
      <Field label="Sender email">
        <TextInput
          type="email"
          value={v.senderEmail}
          placeholder="name@example.com"
          onChange={(e) => set({ senderEmail: e.target.value })}
        />
      </Field>
      <Field label="…or sender phone (with country code)">
        <FieldPhoneInput
          value={v.senderPhone}
          placeholder="+1415…"
          onChange={(senderPhone) => set({ senderPhone })}
        />
      </Field>
      <Field label="Country they're sending from">
        <FieldSelect
          value={v.countryId}
          onChange={(countryId) => set({ countryId, warehouseId: '' })}
        >
          <option value="">Select…</option>
          {countries.map((c) => (
            <option key={c.id} value={c.id}>
              {c.name}
            </option>
          ))}
        </FieldSelect>
      </Field>
      {warehouses.length > 1 ? (
        <Field label="Which warehouse will they send it to?">
          <FieldSelect value={v.warehouseId} onChange={(warehouseId) => set({ warehouseId })}>
            <option value="">Nearest one to them — we'll choose</option>
            {warehouses.map((w) => (
              <option key={w.id} value={w.id}>
                {`${w.name} — ${w.partner?.name ?? ''}`}
              </option>
            ))}
          </FieldSelect>
        </Field>
      ) : null}
      {shown ? <p className="tw-parcel-note">{`📦 ${shown.name} · ${shown.address}`}</p> : null}
      <DeliverToBlock
        value={{ areaId: v.areaId, address: v.address }}
        onChange={(d) => set({ areaId: d.areaId, address: d.address })}
      />
      <p className="tw-parcel-note">
        We'll email/text the sender your request — including your name, phone number and the exact
        addressing (Tawindo, your name & phone, country, our partner's warehouse address). When the
        parcel lands at the warehouse you'll get an invoice to bring it home; local delivery uses
        the normal rates.
      </p>
      <Button type="submit" disabled={!ready} busy={write.busy} busyText="Sending…">
        Send parcel send request
      </Button>
      <FormError message={phoneError || write.error} className="tw-error" />
    </form>
  );
}

function RequestCard({ request }: { request: IntlRequest }) {
  const leg = localLegLine(request);
  return (
    <article className="intl-card" aria-label={`Request ${request.code}`}>
      <header className="intl-card-head">
        <strong>{request.code}</strong>
        <span className="intl-tag">{kindLabel(request.type)}</span>
      </header>
      <p>{requestStatusText(request.type, request.status)}</p>
      <p className="tw-small">{requestSummary(request)}</p>
      {leg ? <p className="tw-small">{leg}</p> : null}
      {request.parcelImageUrl ? <RequestPhoto url={request.parcelImageUrl} /> : null}
      {request.invoice ? (
        <div className="intl-card-invoice">
          <InvoiceBreakdown invoice={request.invoice} />
          {request.invoice.status === 'pending' ? (
            <InvoicePaymentBlock invoice={request.invoice} />
          ) : null}
        </div>
      ) : null}
    </article>
  );
}

function RequestPhoto({ url }: { url: string }) {
  const api = useApiClient();
  const src = api.resolveMediaUrl(url);
  return src ? <img className="intl-photo" src={src} alt="The parcel" /> : null;
}

function MyInternationalParcels({ onNew }: { onNew: () => void }) {
  const requests = useIntlRequests();
  const rows = Array.isArray(requests.data) ? requests.data : [];
  return (
    <div className="intl-list">
      <Button variant="ghost" onClick={onNew}>
        + New request
      </Button>
      {requests.isPending ? (
        <Spinner />
      ) : rows.length === 0 ? (
        <EmptyText>
          No international parcels yet — try Send abroad, Buy for me or Send to me.
        </EmptyText>
      ) : (
        rows.map((request) => <RequestCard key={request.id} request={request} />)
      )}
    </div>
  );
}
