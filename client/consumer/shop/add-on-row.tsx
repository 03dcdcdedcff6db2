import { useApiClient } from '../../core/api/api-context';
import { useCurrency } from '../../core/formats/currency';
import { outletLabel, useOutletCategories } from '../../core/formats/outlet-label';
import { Icon } from '../../core/widgets/icon';
import type { AddOnOffer } from './product-rules';

/** One ticked or unticked add-on offer: picture, name, price and saving, minimum, note, seller. */
export function AddOnRow({
  offer: o,
  on,
  added = false,
  onToggle,
}: {
  offer: AddOnOffer;
  on: boolean;
  /** Already in the cart: shown as "Added" and not chosen again. */
  added?: boolean;
  onToggle: () => void;
}) {
  const api = useApiClient();
  const { price } = useCurrency();
  const categories = useOutletCategories();
  const image = api.resolveMediaUrl(o.imageUrl);
  return (
    <button
      type="button"
      className="shop-add-on"
      role="checkbox"
      aria-checked={on}
      disabled={added}
      onClick={onToggle}
    >
      <Icon name={on ? 'check-circle' : 'square'} decorative />
      {image ? <img src={image} alt="" /> : <Icon name="parcel" decorative />}
      <span className="shop-add-on-text">
        <strong>{o.name}</strong>
        <span className="tw-small">
          {price(o.price)}
          {o.saving > 0 && o.listPrice !== null ? (
            <>
              {' '}
              <s>{price(o.listPrice)}</s> Save {price(o.saving)}
            </>
          ) : null}
          {(o.moq ?? 0) > 1 ? ` · min ${o.moq}` : ''}
        </span>
        {o.note ? <span className="tw-small">{o.note}</span> : null}
        {o.kioskId ? (
          <span className="tw-small">
            from{' '}
            {outletLabel(
              { name: o.kioskName, outletCategory: o.outletCategory },
              { categories, icon: false },
            )}
          </span>
        ) : null}
      </span>
      {added ? <span className="shop-chip">Added</span> : null}
    </button>
  );
}
