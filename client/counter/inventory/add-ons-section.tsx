import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { formatNumber, toAmount } from '../../core/formats/money';
import { Button } from '../../core/widgets/button';
import { Field } from '../../core/widgets/field';
import { SearchBox } from '../../core/widgets/search-box';
import { Spinner } from '../../core/widgets/spinner';
import { NumberInput } from '../../core/widgets/number-input';
import {
  useAddAddOn,
  useAddOnCandidates,
  useAddOns,
  useRemoveAddOn,
  type AddOn,
  type AddOnCandidate,
  type LocalProduct,
} from './inventory-api';
import { numberOf } from './inventory-rules';
import './inventory.css';

const kes = (amount: unknown) => `KES ${formatNumber(toAmount(amount as never))}`;

function unavailableText(addOn: AddOn): string {
  return `Not shown to buyers — ${(addOn.stock ?? 0) <= 0 ? 'out of stock' : 'not listable right now'}`;
}

/** "Usually bought together": products offered with this one at a lower price. */
export function AddOnsSection({ product }: { product: LocalProduct }) {
  const addOns = useAddOns(product.id);
  const remove = useRemoveAddOn(product.id);
  const [picking, setPicking] = useState(false);
  const list = addOns.data ?? [];
  return (
    <section className="inv-block inv-box">
      <h3 className="inv-heading">Usually bought together</h3>
      <p className="inv-note">
        Offered on this product's page. The lower price only applies when a buyer takes both on the
        same order.
      </p>
      {addOns.isLoading ? (
        <Spinner size="small" />
      ) : list.length === 0 ? (
        <p className="inv-muted">Nothing offered with this yet.</p>
      ) : (
        <ul className="inv-rows">
          {list.map((addOn) => (
            <li key={addOn.id} className="inv-addon">
              <span className="inv-row-main">
                <strong>{addOn.name ?? 'Removed product'}</strong>
                <small>
                  {kes(addOn.price)}
                  {toAmount(addOn.saving) > 0 ? (
                    <>
                      {' '}
                      <s>{kes(addOn.listPrice)}</s>{' '}
                      {`saves ${formatNumber(toAmount(addOn.saving))}`}
                    </>
                  ) : null}
                </small>
                {addOn.available === false ? (
                  <small className="inv-warning">{unavailableText(addOn)}</small>
                ) : null}
              </span>
              <button
                type="button"
                className="inv-link"
                disabled={remove.isPending}
                onClick={() => remove.mutate(addOn.id)}
              >
                Remove
              </button>
            </li>
          ))}
        </ul>
      )}
      {remove.isError ? (
        <p className="inv-error" role="alert">
          {errorMessage(remove.error)}
        </p>
      ) : null}
      {picking ? (
        <AddOnPicker product={product} onClose={() => setPicking(false)} />
      ) : (
        <button type="button" className="inv-link" onClick={() => setPicking(true)}>
          + Offer one of your products with this
        </button>
      )}
    </section>
  );
}

function AddOnPicker({ product, onClose }: { product: LocalProduct; onClose: () => void }) {
  const [q, setQ] = useState('');
  const [chosen, setChosen] = useState<AddOnCandidate | null>(null);
  const [price, setPrice] = useState('');
  const candidates = useAddOnCandidates(product.id, q, chosen === null);
  const add = useAddAddOn(product.id);

  if (chosen) {
    const own = toAmount(chosen.price);
    const typed = numberOf(price);
    return (
      <div className="inv-stack inv-picker">
        <Field label={`Price with ${product.name} (blank = KES ${formatNumber(own)})`}>
          <NumberInput kind="money" value={price} placeholder="e.g. 90" onText={setPrice} />
        </Field>
        {typed !== null && typed < own ? (
          <p className="inv-note">{`Buyer saves KES ${formatNumber(own - typed)} per unit.`}</p>
        ) : null}
        {add.isError ? (
          <p className="inv-error" role="alert">
            {errorMessage(add.error)}
          </p>
        ) : null}
        <div className="inv-inline">
          <Button
            busy={add.isPending}
            busyText="Adding…"
            onClick={() =>
              add.mutate(
                { itemId: chosen.id, ...(typed !== null ? { price: typed } : {}) },
                { onSuccess: onClose },
              )
            }
          >
            Add
          </Button>
          <Button variant="ghost" onClick={onClose}>
            Cancel
          </Button>
        </div>
      </div>
    );
  }

  const list = candidates.data ?? [];
  return (
    <div className="inv-stack inv-picker">
      <SearchBox value={q} onChange={setQ} placeholder="Search your products…" autoFocus />
      {candidates.isLoading ? (
        <Spinner size="small" />
      ) : list.length === 0 ? (
        <p className="inv-muted">No other products matched.</p>
      ) : (
        <ul className="inv-rows">
          {list.map((c) => (
            <li key={c.id}>
              <button type="button" className="inv-row" onClick={() => setChosen(c)}>
                <span className="inv-row-main">
                  <strong>{c.name}</strong>
                  <small>{kes(c.price)}</small>
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
      <Button variant="ghost" onClick={onClose}>
        Cancel
      </Button>
    </div>
  );
}
