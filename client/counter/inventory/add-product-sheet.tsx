import { Segmented } from '../../core/widgets/segmented';
import { InstalmentFields } from './instalment-fields';
import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { formatMoney, toAmount } from '../../core/formats/money';
import { useBuyerRequirements } from '../../core/identity/buyer-requirements';
import { PhotoListUploader } from '../../core/identity/photo-list-uploader';
import { Button } from '../../core/widgets/button';
import { Field } from '../../core/widgets/field';
import { Icon } from '../../core/widgets/icon';
import { SearchBox } from '../../core/widgets/search-box';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import { NumberInput } from '../../core/widgets/number-input';
import { CategoryPicker } from './category-picker';
import {
  useAddFromCatalogue,
  useCatalogue,
  useCreateProduct,
  type CatalogueItem,
} from './inventory-api';
import {
  canAddFromCatalogue,
  canCreateProduct,
  createProductBody,
  emptyProductForm,
  numberOf,
  type NewProductForm,
} from './inventory-rules';
import { ProductThumb } from './product-thumb';
import { TagsEditor } from './tags-editor';
import './inventory.css';
import { FieldTextArea } from '../field-textarea';

type Mode = 'catalogue' | 'create';

/** "Add product": from the curated catalogue, or a new product of the counter's own. */
export function AddProductSheet({ onClose }: { onClose: () => void }) {
  const [mode, setMode] = useState<Mode>('catalogue');
  return (
    <Sheet title="Add product" onClose={onClose} className="inv-sheet">
      <Segmented
        className="inv-modes"
        label="How to add"
        options={[
          { value: 'catalogue', label: 'From catalogue' },
          { value: 'create', label: 'Create new' },
        ]}
        value={mode}
        onChange={setMode}
      />
      {mode === 'catalogue' ? (
        <FromCatalogue onDone={onClose} onCreate={() => setMode('create')} />
      ) : (
        <CreateProduct onDone={onClose} />
      )}
    </Sheet>
  );
}

function categoryLine(item: CatalogueItem, suggestedLabel: string): string {
  const category = item.category || 'Uncategorised';
  const suggested =
    item.suggestedPrice !== null && item.suggestedPrice !== undefined && item.suggestedPrice !== ''
      ? `${suggestedLabel}${formatMoney(item.suggestedPrice)}`
      : '';
  return `${category}${suggested}`;
}

function FromCatalogue({ onDone, onCreate }: { onDone: () => void; onCreate: () => void }) {
  const [search, setSearch] = useState('');
  const [chosen, setChosen] = useState<CatalogueItem | null>(null);
  const catalogue = useCatalogue(search, chosen === null);

  if (chosen) return <CatalogueAdd item={chosen} onBack={() => setChosen(null)} onDone={onDone} />;

  const items = catalogue.data ?? [];
  return (
    <div className="inv-stack">
      <p className="inv-note">
        Products curated by Tawindo for your outlet type — add them prefilled instead of typing them
        from scratch.
      </p>
      <SearchBox value={search} onChange={setSearch} placeholder="Search the catalogue…" />
      {catalogue.isLoading ? (
        <Spinner />
      ) : catalogue.isError ? (
        <p className="inv-error" role="alert">
          {errorMessage(catalogue.error)}
        </p>
      ) : items.length === 0 ? (
        <p className="inv-muted">
          Nothing in the catalogue for that search — create it under{' '}
          <button type="button" className="inv-link" onClick={onCreate}>
            <Icon name="edit" decorative /> Create new.
          </button>
        </p>
      ) : (
        <ul className="inv-rows">
          {items.map((item) => (
            <li key={item.id}>
              <button
                type="button"
                className="inv-row"
                disabled={item.inLocal === true}
                onClick={() => setChosen(item)}
              >
                <ProductThumb src={item.imageUrl} />
                <span className="inv-row-main">
                  <strong>{item.name}</strong>
                  <small>{categoryLine(item, ' · ~')}</small>
                  {item.exclusive ? (
                    <small className="inv-badge">Exclusive to your outlet</small>
                  ) : null}
                </span>
                {item.inLocal ? <span className="inv-row-end">In stock list</span> : null}
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function CatalogueAdd({
  item,
  onBack,
  onDone,
}: {
  item: CatalogueItem;
  onBack: () => void;
  onDone: () => void;
}) {
  const suggested =
    item.suggestedPrice !== null && item.suggestedPrice !== undefined && item.suggestedPrice !== ''
      ? toAmount(item.suggestedPrice)
      : null;
  const [price, setPrice] = useState('');
  const [stock, setStock] = useState('');
  const [weight, setWeight] = useState(String(item.weightKg ?? 1));
  const add = useAddFromCatalogue();
  const ready = canAddFromCatalogue(price, stock, weight);

  return (
    <form
      className="inv-stack"
      onSubmit={(event) => {
        event.preventDefault();
        if (!ready) return;
        add.mutate(
          {
            id: item.id,
            price: numberOf(price)!,
            stock: numberOf(stock)!,
            weightKg: numberOf(weight)!,
          },
          { onSuccess: onDone },
        );
      }}
    >
      <button type="button" className="inv-link" onClick={onBack}>
        ‹ Back to catalogue
      </button>
      <div className="inv-row is-static">
        <ProductThumb src={item.imageUrl} />
        <span className="inv-row-main">
          <strong>{item.name}</strong>
          <small>{categoryLine(item, ' · suggested ')}</small>
        </span>
      </div>
      <Field label="Your price (KES) — you set it, the suggestion is only a guide">
        <NumberInput
          kind="money"
          value={price}
          placeholder={suggested !== null ? `suggested ${suggested}` : 'Your price'}
          onText={setPrice}
        />
      </Field>
      <Field label="Opening stock">
        <NumberInput kind="count" value={stock} onText={setStock} />
      </Field>
      <Field label="Weight per unit (kg) — prices delivery on delivered orders">
        <NumberInput kind="weight" value={weight} onText={setWeight} />
      </Field>
      {add.isError ? (
        <p className="inv-error" role="alert">
          {errorMessage(add.error)}
        </p>
      ) : null}
      <Button type="submit" disabled={!ready} busy={add.isPending} busyText="Adding…">
        Add to my inventory
      </Button>
    </form>
  );
}

const REQUIREMENT_NOTE = {
  checkout:
    'Attached when they order — it reaches you in Customer chats, and someone qualified here has to confirm it before you can process the order.',
  handover: 'Checked at the door by whoever hands the goods over.',
};

function requirementNote(r: { stage: string; minimumAge?: number | null }): string {
  if (r.stage === 'checkout') return REQUIREMENT_NOTE.checkout;
  if (typeof r.minimumAge === 'number') {
    return `Checked at the door: whoever hands it over confirms the buyer is ${r.minimumAge} or over. Nothing is written down.`;
  }
  return REQUIREMENT_NOTE.handover;
}

export function CreateProduct({ onDone }: { onDone: () => void }) {
  const [form, setForm] = useState<NewProductForm>(emptyProductForm);
  const create = useCreateProduct();
  const set = <K extends keyof NewProductForm>(key: K, value: NewProductForm[K]) =>
    setForm((f) => ({ ...f, [key]: value }));
  const ready = canCreateProduct(form);

  return (
    <form
      className="inv-stack"
      onSubmit={(event) => {
        event.preventDefault();
        if (!ready) return;
        create.mutate(createProductBody(form), { onSuccess: onDone });
      }}
    >
      <Field label="Name">
        <TextInput
          value={form.name}
          placeholder="e.g. Milk 500ml"
          onChange={(e) => set('name', e.target.value)}
        />
      </Field>
      <Field label="Category">
        <CategoryPicker value={form.category} onChange={(name) => set('category', name)} />
      </Field>
      <PhotoListUploader
        photos={form.photos}
        onChange={(photos) => set('photos', photos)}
        label="Photos (optional — shown to buyers)"
      />
      <Field label="Search tags (optional)">
        <TagsEditor tags={form.tags} onChange={(tags) => set('tags', tags)} />
      </Field>
      <Field label="Description (optional — shown to buyers)">
        <FieldTextArea
          className="inv-textarea"
          value={form.description}
          onChange={(e) => set('description', e.target.value)}
        />
      </Field>
      <div className="inv-pair">
        <Field label="Price (KES)">
          <NumberInput kind="money" value={form.price} onText={(text) => set('price', text)} />
        </Field>
        <Field label="Stock">
          <NumberInput kind="count" value={form.stock} onText={(text) => set('stock', text)} />
        </Field>
      </div>
      <Field label="Weight per unit (kg) — required, prices delivery on delivered orders">
        <NumberInput kind="weight" value={form.weightKg} onText={(text) => set('weightKg', text)} />
      </Field>
      <label className="inv-check">
        <input
          type="checkbox"
          checked={form.isControlled}
          onChange={(e) =>
            setForm((f) => ({
              ...f,
              isControlled: e.target.checked,
              buyerRequirementIds: e.target.checked ? f.buyerRequirementIds : [],
            }))
          }
        />
        <span>
          <strong>Controlled product</strong>
          <small>
            Selling it needs your outlet to be licensed. Tick what the buyer has to show below.
          </small>
        </span>
      </label>
      {form.isControlled ? (
        <RequirementChoice
          chosen={form.buyerRequirementIds}
          onChange={(ids) => set('buyerRequirementIds', ids)}
        />
      ) : null}
      <label className="inv-check">
        <input
          type="checkbox"
          checked={form.isBulk}
          onChange={(e) => set('isBulk', e.target.checked)}
        />
        <span>
          <strong>Bulk / wholesale pack</strong>
          <small>
            A case, bale, carton or outer sold as one — for example 2 Kg × 6 Packets. Buyers see a
            Bulk badge on it.
          </small>
        </span>
      </label>
      <Field label="Minimum order quantity (optional)">
        <NumberInput kind="whole" min="1" value={form.moq} onText={(text) => set('moq', text)} />
      </Field>
      <InstalmentFields
        form={form}
        onChange={(change) => setForm((f) => ({ ...f, ...change }))}
        note="They pay a deposit, then clear the balance in any amounts. The order only reaches your queue once it is fully paid."
      />
      <p className="inv-note">
        New products go to Tawindo for review — once approved they join the shared catalogue (any
        edits sync back here). You can sell it right away meanwhile.
      </p>
      {create.isError ? (
        <p className="inv-error" role="alert">
          {errorMessage(create.error)}
        </p>
      ) : null}
      <Button type="submit" disabled={!ready} busy={create.isPending} busyText="Saving…">
        Save product
      </Button>
    </form>
  );
}

function RequirementChoice({
  chosen,
  onChange,
}: {
  chosen: readonly string[];
  onChange: (ids: string[]) => void;
}) {
  const list = useBuyerRequirements();
  const records = list.data ?? [];
  return (
    <fieldset className="inv-fieldset">
      <legend>What the buyer must produce</legend>
      {list.isLoading ? (
        <p className="inv-muted">Loading…</p>
      ) : records.length === 0 ? (
        <p className="inv-muted">No buyer requirements are configured — ask Tawindo support.</p>
      ) : (
        records.map((r) => (
          <label key={r.id} className="inv-check">
            <input
              type="checkbox"
              checked={chosen.includes(r.id)}
              onChange={(e) =>
                onChange(e.target.checked ? [...chosen, r.id] : chosen.filter((id) => id !== r.id))
              }
            />
            <span>
              <strong>{r.name}</strong>
              <small>{requirementNote(r)}</small>
              {r.legalBasis ? <small className="inv-fine">{r.legalBasis}</small> : null}
            </span>
          </label>
        ))
      )}
    </fieldset>
  );
}
