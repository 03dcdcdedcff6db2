import { useMemo, useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { formatMoney, toAmount } from '../../core/formats/money';
import { PhotoListUploader } from '../../core/identity/photo-list-uploader';
import { Button } from '../../core/widgets/button';
import { Field } from '../../core/widgets/field';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import { NumberInput } from '../../core/widgets/number-input';
import {
  useAddOption,
  useOptionTypes,
  useSaveVariants,
  type LocalProduct,
  type LocalVariant,
} from './inventory-api';
import {
  combinations,
  optionVariants,
  plural,
  retiredBy,
  variantLabel,
  variantSignature,
  variantsBody,
  type CombinationInput,
} from './inventory-rules';
import './inventory.css';

/** The "Options & variants" box of the product sheet. */
export function VariantsSummary({ product }: { product: LocalProduct }) {
  const [editing, setEditing] = useState(false);
  const lines = optionVariants(product.variants);
  const retired = (product.variants ?? []).filter((v) => v.status !== 'active').length;
  const base = toAmount(product.price);
  return (
    <section className="inv-block inv-box">
      <div className="inv-box-head">
        <h3 className="inv-heading">Options & variants</h3>
        <button type="button" className="inv-link" onClick={() => setEditing(true)}>
          {lines.length > 0 ? 'Edit' : 'Set up'}
        </button>
      </div>
      {lines.length > 0 ? (
        <ul className="inv-variant-list">
          {lines.map((v) => (
            <li key={v.id}>
              <span>{variantLabel(v)}</span>
              <span>{formatMoney(base + toAmount(v.priceDelta))}</span>
              <span className={(v.stock ?? 0) <= 0 ? 'inv-warning' : undefined}>
                {v.stock ?? 0}
              </span>
            </li>
          ))}
        </ul>
      ) : (
        <p className="inv-muted">
          Sold in one form only. If this comes in colours or sizes, set them up here — one listing
          with a count for each, instead of the same product listed over and over.
        </p>
      )}
      {retired > 0 ? (
        <p className="inv-note">{`${retired} retired — kept so old receipts still say which one was sold.`}</p>
      ) : null}
      {editing ? <VariantsEditor product={product} onClose={() => setEditing(false)} /> : null}
    </section>
  );
}

function tickedOf(variants: readonly LocalVariant[]): Set<string> {
  const ticked = new Set<string>();
  for (const v of optionVariants(variants)) {
    for (const o of v.options ?? []) ticked.add(`${o.typeId}:${o.valueId}`);
  }
  return ticked;
}

function VariantsEditor({ product, onClose }: { product: LocalProduct; onClose: () => void }) {
  const types = useOptionTypes();
  const variants = product.variants ?? [];
  const [ticked, setTicked] = useState(() => tickedOf(variants));
  const [inputs, setInputs] = useState<Record<string, CombinationInput>>(() => {
    const start: Record<string, CombinationInput> = {};
    for (const v of optionVariants(variants)) {
      start[variantSignature(v.options ?? [])] = {
        priceDelta: v.priceDelta ? String(v.priceDelta) : '',
        openingStock: '',
        barcode: v.barcode ?? '',
        imageUrl: v.imageUrl ?? null,
      };
    }
    return start;
  });
  const [adding, setAdding] = useState(false);
  const [photoFor, setPhotoFor] = useState<string | null>(null);
  const save = useSaveVariants(product.id);

  const combos = useMemo(() => combinations(types.data ?? [], ticked), [types.data, ticked]);
  const retiring = retiredBy(combos, variants);
  const bySignature = new Map(
    optionVariants(variants).map((v) => [variantSignature(v.options ?? []), v] as const),
  );
  const anyTicked = ticked.size > 0;

  const input = (signature: string): CombinationInput =>
    inputs[signature] ?? { priceDelta: '', openingStock: '', barcode: '', imageUrl: null };
  const setInput = (signature: string, change: Partial<CombinationInput>) =>
    setInputs((all) => ({ ...all, [signature]: { ...input(signature), ...change } }));
  const toggle = (key: string) =>
    setTicked((all) => {
      const next = new Set(all);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  return (
    <Sheet title="Options & variants" onClose={onClose} className="inv-sheet">
      <div className="inv-stack">
        <p className="inv-note">
          Tick what this product comes in. Every combination becomes its own line with its own count
          — so “Red, M” can run out without taking “Blue, L” with it.
        </p>
        {types.isLoading ? (
          <Spinner />
        ) : (types.data ?? []).length === 0 ? (
          <p className="inv-muted">
            This shop has no options yet. Add one — “Colour”, “Size” — and it is there for every
            product you list.
          </p>
        ) : (
          (types.data ?? []).map((type) => (
            <fieldset key={type.id} className="inv-fieldset">
              <legend>{type.name}</legend>
              <div className="inv-ticks">
                {type.values.map((value) => {
                  const key = `${type.id}:${value.id}`;
                  return (
                    <label key={value.id} className="inv-tick">
                      <input
                        type="checkbox"
                        checked={ticked.has(key)}
                        onChange={() => toggle(key)}
                      />
                      {value.name}
                    </label>
                  );
                })}
              </div>
            </fieldset>
          ))
        )}
        <button type="button" className="inv-link" onClick={() => setAdding(true)}>
          + Add an option to this shop
        </button>
        {anyTicked ? (
          <>
            <h3 className="inv-heading">
              {`${plural(combos.length, 'variant')} — base price ${formatMoney(product.price)}`}
            </h3>
            <ul className="inv-combos">
              {combos.map((combo) => {
                const existing = bySignature.get(combo.signature);
                const row = input(combo.signature);
                return (
                  <li key={combo.signature} className="inv-combo">
                    <div className="inv-combo-line">
                      <button
                        type="button"
                        className="inv-combo-photo"
                        aria-label={`Photo of ${combo.label}`}
                        onClick={() =>
                          setPhotoFor(photoFor === combo.signature ? null : combo.signature)
                        }
                      >
                        {row.imageUrl ? '🖼' : '＋'}
                      </button>
                      <span className="inv-combo-name">{combo.label}</span>
                      <NumberInput
                        kind="difference"
                        aria-label={`Price difference of ${combo.label}`}
                        placeholder="+/− KES"
                        value={row.priceDelta}
                        onText={(text) => setInput(combo.signature, { priceDelta: text })}
                      />
                      {existing ? (
                        <span className="inv-combo-stock">{`${existing.stock ?? 0} in`}</span>
                      ) : (
                        <NumberInput
                          kind="count"
                          aria-label={`Opening count of ${combo.label}`}
                          placeholder="qty"
                          value={row.openingStock}
                          onText={(text) => setInput(combo.signature, { openingStock: text })}
                        />
                      )}
                      <TextInput
                        aria-label={`Barcode of ${combo.label}`}
                        placeholder="barcode"
                        value={row.barcode}
                        onChange={(e) => setInput(combo.signature, { barcode: e.target.value })}
                      />
                    </div>
                    {photoFor === combo.signature ? (
                      <PhotoListUploader
                        maximum={1}
                        label={`Photo of ${combo.label}`}
                        photos={row.imageUrl ? [row.imageUrl] : []}
                        onChange={(photos) =>
                          setInput(combo.signature, { imageUrl: photos[0] ?? null })
                        }
                      />
                    ) : null}
                  </li>
                );
              })}
            </ul>
            <p className="inv-note">
              A photo is per combination — set one where the colour is the point, and leave it blank
              where it is not; a blank one shows the product’s own picture.
            </p>
            <p className="inv-note">
              A line that already exists keeps its count — change it with an adjustment, which
              records who and why. New lines take the opening count you type here.
            </p>
            <p className="inv-note">
              A barcode is optional here. The usual way one gets set is at the counter: scan the
              packet, and the till asks which of these it was.
            </p>
          </>
        ) : null}
        {retiring.length > 0 ? (
          <p className="inv-warning-box" role="status">
            {`${plural(retiring.length, 'variant')} will be taken off sale (${retiring.map(variantLabel).join(', ')}). Anything already sold keeps its record.`}
          </p>
        ) : null}
        {save.isError ? (
          <p className="inv-error" role="alert">
            {errorMessage(save.error)}
          </p>
        ) : null}
        <Button
          busy={save.isPending}
          busyText="Saving…"
          disabled={types.isLoading}
          onClick={() =>
            save.mutate(variantsBody(combos, variants, inputs), { onSuccess: onClose })
          }
        >
          Save variants
        </Button>
      </div>
      {adding ? <AddOptionSheet onClose={() => setAdding(false)} /> : null}
    </Sheet>
  );
}

/** Splits "Red, Blue ,, Black" into trimmed values, empty ones dropped. */
export function optionValues(text: string): string[] {
  return text
    .split(',')
    .map((v) => v.trim())
    .filter(Boolean);
}

function AddOptionSheet({ onClose }: { onClose: () => void }) {
  const [name, setName] = useState('');
  const [values, setValues] = useState('');
  const add = useAddOption();
  const ready = name.trim() !== '' && optionValues(values).length > 0;
  return (
    <Sheet title="Add an option" onClose={onClose}>
      <form
        className="inv-stack"
        onSubmit={(event) => {
          event.preventDefault();
          if (!ready) return;
          add.mutate({ name: name.trim(), values: optionValues(values) }, { onSuccess: onClose });
        }}
      >
        <Field label="Option name">
          <TextInput
            value={name}
            placeholder="e.g. Colour"
            onChange={(e) => setName(e.target.value)}
          />
        </Field>
        <Field label="Values, separated by commas">
          <TextInput
            value={values}
            placeholder="Red, Blue, Black"
            onChange={(e) => setValues(e.target.value)}
          />
        </Field>
        <p className="inv-note">
          This belongs to your shop, not to one product — set “Size” up once and every listing can
          use it.
        </p>
        {add.isError ? (
          <p className="inv-error" role="alert">
            {errorMessage(add.error)}
          </p>
        ) : null}
        <Button type="submit" disabled={!ready} busy={add.isPending} busyText="Saving…">
          Add option
        </Button>
      </form>
    </Sheet>
  );
}
