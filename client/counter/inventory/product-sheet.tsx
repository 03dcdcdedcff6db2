import { Segmented } from '../../core/widgets/segmented';
import { InstalmentFields } from './instalment-fields';
import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { formatMoney, formatNumber, toAmount } from '../../core/formats/money';
import { PhotoListUploader } from '../../core/identity/photo-list-uploader';
import { Button } from '../../core/widgets/button';
import { Field } from '../../core/widgets/field';
import { Sheet } from '../../core/widgets/sheet';
import { NumberInput, type NumberKind } from '../../core/widgets/number-input';
import { AddOnsSection } from './add-ons-section';
import { useAdjustStock, usePatchProduct, type LocalProduct } from './inventory-api';
import {
  adjustQty,
  numberOf,
  optionVariants,
  sameList,
  sameTerms,
  termsBody,
  variantLabel,
  type AdjustKind,
  type SellingTermsForm,
} from './inventory-rules';
import { TagsEditor } from './tags-editor';
import { VariantsSummary } from './variants-editor';
import './inventory.css';
import { FieldTextArea } from '../field-textarea';
import { FieldSelect } from '../../core/widgets/field-select';

function photosOf(product: LocalProduct): string[] {
  return [product.imageUrl, ...(product.images ?? [])].filter(
    (url): url is string => typeof url === 'string' && url !== '',
  );
}

function termsOf(product: LocalProduct): SellingTermsForm {
  return {
    moq: product.moq ? String(product.moq) : '',
    lowStockFloor:
      product.lowStockFloor === null || product.lowStockFloor === undefined
        ? ''
        : String(product.lowStockFloor),
    installmentsEnabled: product.installmentsEnabled === true,
    installmentMinFirstPercent: String(product.installmentMinFirstPercent ?? 30),
    installmentDays: String(product.installmentDays ?? 30),
  };
}

/** Everything about one product: photos, tags, variants, add-ons, stock, terms and price. */
export function ProductSheet({ product, onClose }: { product: LocalProduct; onClose: () => void }) {
  const patch = usePatchProduct(product.id);
  const [error, setError] = useState('');
  const fail = (failure: unknown) => setError(errorMessage(failure));
  const save = (body: Record<string, unknown>, after?: () => void) => {
    setError('');
    patch.mutate(body, { onSuccess: () => after?.(), onError: fail });
  };
  const stock = product.stock ?? 0;
  const reserved = product.reservedUnits ?? 0;
  const active = product.status === 'active';

  return (
    <Sheet title={product.name} onClose={onClose} className="inv-sheet">
      <div className="inv-stack">
        <p className="inv-stock-line">
          Current stock <strong className={stock <= 0 ? 'inv-warning' : undefined}>{stock}</strong>
        </p>
        {reserved > 0 ? (
          <p className="inv-note">
            {`${reserved} more held for Ruvasi orders still being paid off — ${stock + reserved} on the shelf in total.`}
          </p>
        ) : null}
        <PhotosBlock product={product} busy={patch.isPending} onSave={save} />
        <TagsBlock product={product} busy={patch.isPending} onSave={save} />
        <VariantsSummary product={product} />
        <AddOnsSection product={product} />
        <DescriptionBlock
          product={product}
          busy={patch.isPending}
          onSave={(b) => save(b, onClose)}
        />
        <AdjustBlock product={product} onError={fail} onStart={() => setError('')} />
        <TermsBlock product={product} busy={patch.isPending} onSave={(b) => save(b, onClose)} />
        <NumberBlock
          label={`Change price (now ${formatMoney(product.price)})`}
          name="Price"
          busy={patch.isPending}
          valid={(n) => n > 0}
          onSave={(n, done) => save({ price: n }, done)}
        />
        <NumberBlock
          label={`Weight per unit (now ${formatNumber(product.weightKg ?? 1)} kg)`}
          name="Weight"
          kind="weight"
          busy={patch.isPending}
          valid={(n) => n > 0}
          onSave={(n, done) => save({ weightKg: n }, done)}
        />
        {error ? (
          <p className="inv-error" role="alert">
            {error}
          </p>
        ) : null}
        <StatusBlock
          product={product}
          active={active}
          busy={patch.isPending}
          onSave={(status) => save({ status }, onClose)}
        />
      </div>
    </Sheet>
  );
}

type Save = (body: Record<string, unknown>, after?: () => void) => void;

function PhotosBlock({
  product,
  busy,
  onSave,
}: {
  product: LocalProduct;
  busy: boolean;
  onSave: Save;
}) {
  const stored = photosOf(product);
  const [photos, setPhotos] = useState(stored);
  const changed = !sameList(photos, stored);
  return (
    <section className="inv-block">
      <PhotoListUploader photos={photos} onChange={setPhotos} />
      {changed ? (
        <Button
          variant="ghost"
          busy={busy}
          busyText="Saving…"
          onClick={() => onSave({ imageUrl: photos[0] ?? null, images: photos.slice(1) })}
        >
          Save photos
        </Button>
      ) : null}
    </section>
  );
}

function TagsBlock({
  product,
  busy,
  onSave,
}: {
  product: LocalProduct;
  busy: boolean;
  onSave: Save;
}) {
  const stored = product.tags ?? [];
  const [tags, setTags] = useState<string[]>(stored);
  return (
    <section className="inv-block">
      <Field label="Search tags">
        <TagsEditor tags={tags} onChange={setTags} />
      </Field>
      {!sameList(tags, stored) ? (
        <Button variant="ghost" busy={busy} busyText="Saving…" onClick={() => onSave({ tags })}>
          Save tags
        </Button>
      ) : null}
    </section>
  );
}

function DescriptionBlock({
  product,
  busy,
  onSave,
}: {
  product: LocalProduct;
  busy: boolean;
  onSave: (body: Record<string, unknown>) => void;
}) {
  const stored = product.description ?? '';
  const [text, setText] = useState(stored);
  return (
    <section className="inv-block">
      <Field label="Description (shown to buyers)">
        <FieldTextArea
          className="inv-textarea"
          value={text}
          onChange={(e) => setText(e.target.value)}
        />
      </Field>
      <Button
        variant="ghost"
        disabled={text === stored || busy}
        onClick={() => onSave({ description: text })}
      >
        Save
      </Button>
    </section>
  );
}

const ADJUST_KINDS: Array<[AdjustKind, string]> = [
  ['restock', 'restock'],
  ['damage', 'damage'],
  ['manual_correction', 'correction'],
];

function AdjustBlock({
  product,
  onError,
  onStart,
}: {
  product: LocalProduct;
  onError: (failure: unknown) => void;
  onStart: () => void;
}) {
  const adjust = useAdjustStock(product.id);
  const [kind, setKind] = useState<AdjustKind>('restock');
  const [qty, setQty] = useState('');
  const lines = optionVariants(product.variants);
  const [variantId, setVariantId] = useState('');
  const needsLine = lines.length > 0;
  const signed = adjustQty(kind, qty);
  const ready = signed !== null && (!needsLine || lines.some((v) => v.id === variantId));

  return (
    <section className="inv-block">
      <h3 className="inv-heading">Adjust stock</h3>
      <Segmented
        role="radio"
        label="Kind of adjustment"
        options={ADJUST_KINDS.map(([value, label]) => ({ value, label }))}
        value={kind}
        onChange={setKind}
      />
      {needsLine ? (
        <Field label="Which one?">
          <FieldSelect value={variantId} onChange={setVariantId}>
            <option value="">Choose…</option>
            {lines.map((v) => (
              <option key={v.id} value={v.id}>
                {`${variantLabel(v)} — ${v.stock ?? 0} in stock`}
              </option>
            ))}
          </FieldSelect>
        </Field>
      ) : null}
      <div className="inv-inline">
        <Field label={kind === 'manual_correction' ? 'Signed (+/−)' : 'Quantity'}>
          <NumberInput kind="whole" value={qty} onText={setQty} />
        </Field>
        <Button
          variant="ghost"
          disabled={!ready}
          busy={adjust.isPending}
          onClick={() => {
            if (signed === null) return;
            onStart();
            adjust.mutate(
              { qty: signed, type: kind, ...(needsLine ? { variantId } : {}) },
              { onSuccess: () => setQty(''), onError },
            );
          }}
        >
          Apply
        </Button>
      </div>
    </section>
  );
}

function TermsBlock({
  product,
  busy,
  onSave,
}: {
  product: LocalProduct;
  busy: boolean;
  onSave: (body: Record<string, unknown>) => void;
}) {
  const stored = termsOf(product);
  const [form, setForm] = useState(stored);
  const set = <K extends keyof SellingTermsForm>(key: K, value: SellingTermsForm[K]) =>
    setForm((f) => ({ ...f, [key]: value }));
  return (
    <section className="inv-block">
      <h3 className="inv-heading">Selling terms</h3>
      <Field label="Minimum order quantity (blank = none)">
        <NumberInput kind="whole" min="1" value={form.moq} onText={(text) => set('moq', text)} />
      </Field>
      <Field
        label="Tell shoppers how many are left when stock drops to (blank = platform default)"
        hint="Above this, buyers see no number at all — your shelf count is yours, not the shop next door’s. At or below it they see “Only 3 left”, which is what makes people hurry. 0 never shows a count."
      >
        <NumberInput
          kind="count"
          value={form.lowStockFloor}
          onText={(text) => set('lowStockFloor', text)}
        />
      </Field>
      <InstalmentFields
        form={form}
        onChange={(change) => setForm((f) => ({ ...f, ...change }))}
        note="Deposit first, balance in any amounts. You only see the order once it is fully paid."
      />
      <Button
        variant="ghost"
        disabled={sameTerms(form, stored) || busy}
        onClick={() => onSave(termsBody(form))}
      >
        Save selling terms
      </Button>
    </section>
  );
}

function NumberBlock({
  label,
  name,
  kind = 'money',
  busy,
  valid,
  onSave,
}: {
  label: string;
  name: string;
  kind?: NumberKind;
  busy: boolean;
  valid: (n: number) => boolean;
  onSave: (n: number, done: () => void) => void;
}) {
  const [text, setText] = useState('');
  const n = numberOf(text);
  return (
    <section className="inv-block inv-inline">
      <Field label={label}>
        <NumberInput kind={kind} value={text} aria-label={label} onText={setText} />
      </Field>
      <Button
        variant="ghost"
        aria-label={`Save ${name.toLowerCase()}`}
        disabled={n === null || !valid(n) || busy}
        onClick={() => n !== null && onSave(n, () => setText(''))}
      >
        Save
      </Button>
    </section>
  );
}

function StatusBlock({
  product,
  active,
  busy,
  onSave,
}: {
  product: LocalProduct;
  active: boolean;
  busy: boolean;
  onSave: (status: 'active' | 'inactive') => void;
}) {
  const [asking, setAsking] = useState(false);
  if (!active) {
    return (
      <Button variant="ghost" busy={busy} onClick={() => onSave('active')}>
        Reactivate product
      </Button>
    );
  }
  if (!asking) {
    return (
      <Button variant="danger" onClick={() => setAsking(true)}>
        Deactivate product…
      </Button>
    );
  }
  return (
    <div className="inv-confirm" role="group" aria-label="Deactivate">
      <p>{`Take “${product.name}” off sale? Buyers stop seeing it until you reactivate.`}</p>
      <div className="inv-inline">
        <Button variant="danger" busy={busy} onClick={() => onSave('inactive')}>
          Yes, deactivate
        </Button>
        <Button variant="ghost" onClick={() => setAsking(false)}>
          Cancel
        </Button>
      </div>
    </div>
  );
}

export function priceWithDelta(product: LocalProduct, delta: unknown): number {
  return toAmount(product.price) + toAmount(delta as never);
}
