import { useMemo, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { useCurrency } from '../../core/formats/currency';
import { formatDate } from '../../core/formats/date-time';
import { formatNumber } from '../../core/formats/money';
import { outletLabel, useOutletCategories } from '../../core/formats/outlet-label';
import { BuyerNotice, RequirementBadges } from '../../core/identity/buyer-requirements';
import { mediaItems } from '../../core/media/media-types';
import { PictureGallery } from '../../core/media/picture-gallery';
import { FavouriteButton } from '../../core/payments/favourites';
import { ShareSheet } from '../../core/payments/share-sheet';
import { Button } from '../../core/widgets/button';
import { Icon } from '../../core/widgets/icon';
import { Sheet } from '../../core/widgets/sheet';
import { useCart } from '../cart/cart-context';
import { minimumOf } from '../cart/cart-rules';
import { CauseSheet } from '../causes/cause-sheet';
import { InviteSheet } from '../invite-sheet';
import {
  addButton,
  addOnLine,
  addOnTotals,
  exactVariant,
  lineKeyOf,
  optionGroups,
  previewVariant,
  productLine,
  productPictures,
  toAddOnOffer,
  toggleChoice,
  valueState,
  type AddOnOffer,
  type Choice,
  type ProductRecord,
} from './product-rules';
import { AddOnRow } from './add-on-row';
import { useAddOns } from './shop-api';
import './shop.css';

export interface ProductSheetProps {
  product: ProductRecord;
  onClose: () => void;
  /** Offered by openers that can send the product into a chat. */
  onSendInChat?: () => void;
}

/** A product with its variants, pictures, terms and add-ons, put into the cart from here. */
export function ProductSheet({ product, onClose, onSendInChat }: ProductSheetProps) {
  const api = useApiClient();
  const cart = useCart();
  const { price, kes, converted } = useCurrency();
  const categories = useOutletCategories();
  const [choice, setChoice] = useState<Choice>({});
  const [sharing, setSharing] = useState(false);
  const [inviting, setInviting] = useState(false);
  const [cause, setCause] = useState(false);
  const groups = useMemo(() => optionGroups(product.variants), [product.variants]);
  const exact = exactVariant(product.variants, groups, choice);
  const preview = previewVariant(product.variants, groups, choice);
  const pictures = mediaItems(productPictures(product, preview).map((u) => api.resolveMediaUrl(u)));
  const unitPrice = exact ? exact.price : product.price;
  const maxQty = exact ? exact.maxQty : product.maxQty;
  const key = lineKeyOf(product, exact);
  const inCart = cart.quantityOf(key);
  const moq = product.moq ?? 0;
  const button = addButton(product, groups, choice, exact);
  const sold = product.kioskId
    ? outletLabel(
        { name: product.kioskName, outletCategory: product.outletCategory },
        { categories, icon: false },
      )
    : null;

  return (
    <Sheet
      title={product.name}
      onClose={onClose}
      action={<FavouriteButton target={{ kind: 'product', id: product.id }} />}
      className="shop-sheet"
    >
      <PictureGallery
        items={pictures}
        alt={product.name}
        empty={
          <div className="shop-picture-empty">
            <Icon name="parcel" decorative />
          </div>
        }
      />
      {groups.map((group) => (
        <fieldset key={group.typeId} className="shop-options">
          <legend>{group.type}</legend>
          {group.values.map((value) => {
            const state = valueState(product.variants, choice, group.typeId, value);
            return (
              <button
                key={value}
                type="button"
                className={`shop-option is-${state}`}
                aria-pressed={choice[group.typeId] === value}
                onClick={() => setChoice((c) => toggleChoice(c, group.typeId, value))}
              >
                {state === 'unavailable' || state === 'chosen-unavailable' ? <s>{value}</s> : value}
              </button>
            );
          })}
        </fieldset>
      ))}
      <div className="shop-price-block">
        <strong className="shop-price">{price(unitPrice)}</strong>
        {converted ? <span className="tw-small">Charged as {kes(unitPrice)}</span> : null}
        {product.pointsPerUnit > 0 ? (
          <span className="shop-chip is-points">+{product.pointsPerUnit} pts / unit</span>
        ) : null}
        {maxQty !== null ? <span className="tw-small">Only {maxQty} left</span> : null}
      </div>
      {product.pointsOffer ? (
        <div className="shop-box">
          <strong>Buy with {formatNumber(product.pointsOffer.points)} points</strong>
          <p className="tw-small">
            This item is priced in points until{' '}
            {product.pointsOffer.expiresAt ? formatDate(product.pointsOffer.expiresAt) : '—'} — pay
            the {formatNumber(product.pointsOffer.points)} in full at checkout, or pay the price
            above in cash.
          </p>
        </div>
      ) : null}
      <div className="shop-chips">
        {product.category ? <span className="shop-chip">{product.category}</span> : null}
        <RequirementBadges ids={product.buyerRequirementIds} />
        {product.isBulk ? <span className="shop-chip">Bulk / Wholesale</span> : null}
        {moq > 1 ? <span className="shop-chip">Minimum order: {moq} units</span> : null}
        {product.installmentsEnabled ? <span className="shop-chip">Ruvasi</span> : null}
        {product.isInternational ? (
          <span className="shop-chip">
            International{product.intlCountryName ? ` — ships from ${product.intlCountryName}` : ''}
          </span>
        ) : null}
        {product.cause ? (
          <button
            type="button"
            className="shop-chip is-cause"
            title="Every unit sold donates to this cause"
            onClick={() => setCause(true)}
          >
            Supports {product.cause.name}
            {product.causeAmountPerUnit > 0 ? ` · ${price(product.causeAmountPerUnit)}/unit` : ''}
          </button>
        ) : null}
      </div>
      <BuyerNotice ids={product.buyerRequirementIds} />
      {sold ? <p className="tw-small">Sold by {sold}</p> : null}
      <p className="shop-description">{product.description || 'No description provided.'}</p>
      {product.isInternational && product.intlFeePerUnit > 0 ? (
        <p className="tw-small">
          International delivery adds {kes(product.intlFeePerUnit)} per unit at checkout.
        </p>
      ) : null}
      {product.installmentsEnabled ? (
        <div className="shop-box">
          <strong>Ruvasi — pay bit by bit</strong>
          <p className="tw-small">
            Book it with a deposit of about {product.installmentMinFirstPercent ?? 30}%, then pay
            whatever you can until it is cleared — you have {product.installmentDays ?? 30} days. It
            ships once it is fully paid. Choose it at checkout.
          </p>
        </div>
      ) : null}
      {inCart === 0 ? (
        <Button disabled={button.disabled} onClick={() => cart.add(productLine(product, exact))}>
          {button.text}
        </Button>
      ) : (
        <div className="shop-in-cart">
          <Stepper
            qty={inCart}
            minimum={minimumOf({ moq: product.moq })}
            max={maxQty}
            onChange={(qty) => cart.setQty(key, qty)}
          />
          <span className="tw-small">in cart{moq > 1 ? ` · min ${moq}` : ''}</span>
        </div>
      )}
      <AddOns product={product} exact={exact} />
      <div className="shop-footer">
        <Button variant="ghost" icon="link" onClick={() => setSharing(true)}>
          Share link
        </Button>
        <Button variant="ghost" icon="users" onClick={() => setInviting(true)}>
          Invite a friend
        </Button>
        {onSendInChat ? (
          <Button variant="ghost" icon="chat" onClick={onSendInChat}>
            Send in a Tawindo chat
          </Button>
        ) : null}
        <Button variant="ghost" onClick={onClose}>
          Close
        </Button>
      </div>
      {sharing ? (
        <ShareSheet
          target={{ kind: 'product', name: product.name, id: product.id }}
          onClose={() => setSharing(false)}
        />
      ) : null}
      {inviting ? (
        <InviteSheet
          type="product"
          refId={product.id}
          title={product.name}
          onClose={() => setInviting(false)}
        />
      ) : null}
      {cause && product.cause ? (
        <CauseSheet causeId={product.cause.id} onClose={() => setCause(false)} />
      ) : null}
    </Sheet>
  );
}

/** "−", the quantity and "+"; "−" removes the line at or below its minimum. */
export function Stepper({
  qty,
  minimum,
  max,
  onChange,
}: {
  qty: number;
  minimum: number;
  max: number | null;
  onChange: (qty: number) => void;
}) {
  return (
    <span className="shop-stepper">
      <button
        type="button"
        aria-label={qty <= minimum ? 'Remove from cart' : 'Reduce quantity'}
        onClick={(e) => {
          e.stopPropagation();
          onChange(qty - 1);
        }}
      >
        −
      </button>
      <span aria-live="polite">{qty}</span>
      <button
        type="button"
        aria-label="Add one more"
        disabled={max !== null && qty >= max}
        onClick={(e) => {
          e.stopPropagation();
          onChange(qty + 1);
        }}
      >
        +
      </button>
    </span>
  );
}

function AddOns({
  product,
  exact,
}: {
  product: ProductRecord;
  exact: ReturnType<typeof exactVariant>;
}) {
  const cart = useCart();
  const { price } = useCurrency();
  const kind = product.source === 'hq' ? 'hq_product' : 'local_product';
  const answer = useAddOns(kind, product.id);
  const offers = useMemo(
    () => (Array.isArray(answer.data) ? answer.data.map(toAddOnOffer) : []),
    [answer.data],
  );
  // Every offer not yet in the cart starts selected; a cleared one stays cleared.
  const [cleared, setCleared] = useState<ReadonlySet<string>>(new Set());
  if (offers.length === 0) return null;
  const inCart = (o: AddOnOffer) => cart.quantityOf(o.itemId) > 0;
  const open = offers.filter((o) => !inCart(o));
  const selected = open.filter((o) => !cleared.has(o.id));
  const totals = addOnTotals(selected);
  const toggle = (o: AddOnOffer) =>
    setCleared((c) => {
      const next = new Set(c);
      if (next.has(o.id)) next.delete(o.id);
      else next.add(o.id);
      return next;
    });
  const addAll = () => {
    const parentKey = lineKeyOf(product, exact);
    if (cart.quantityOf(parentKey) === 0) cart.add(productLine(product, exact));
    for (const offer of selected) {
      const { line, qty } = addOnLine(offer, {
        kind: 'product',
        id: product.id,
        name: product.name,
      });
      cart.add(line, qty);
    }
  };
  return (
    <section className="shop-add-ons" aria-label="Usually Bought Together">
      <div className="shop-add-ons-head">
        <h3>Usually Bought Together</h3>
        {open.length >= 2 ? (
          <button
            type="button"
            className="consumer-link"
            onClick={() =>
              setCleared(
                selected.length === open.length ? new Set(open.map((o) => o.id)) : new Set(),
              )
            }
          >
            {selected.length === open.length ? 'Clear all' : 'Select all'}
          </button>
        ) : null}
      </div>
      <ul className="shop-add-on-list">
        {offers.map((o) => {
          const added = inCart(o);
          return (
            <li key={o.id}>
              <AddOnRow
                offer={o}
                on={!added && !cleared.has(o.id)}
                added={added}
                onToggle={() => toggle(o)}
              />
            </li>
          );
        })}
      </ul>
      <Button variant="ghost" disabled={totals.n === 0} onClick={addAll}>
        {totals.n === 0
          ? 'Nothing selected'
          : `Add to cart · ${totals.n} ${totals.n === 1 ? 'item' : 'items'} · ${price(totals.sum)}`}
      </Button>
      {totals.saving > 0 ? (
        <p className="tw-small">
          You save {price(totals.saving)} buying {totals.n === 1 ? 'it' : 'them'} together
        </p>
      ) : null}
    </section>
  );
}
