import { formatMoney } from '../../core/formats/money';
import { outletCategoryOf, useOutletCategories } from '../../core/formats/outlet-label';
import { Button } from '../../core/widgets/button';
import { Icon } from '../../core/widgets/icon';
import { useCart } from './cart-context';
import type { EffectiveLine } from './cart-rules';
import './cart.css';

function LineRow({ line }: { line: EffectiveLine }) {
  const cart = useCart();
  const categories = useOutletCategories();
  const list = typeof line.listPrice === 'number' ? line.listPrice : null;
  const discounted = line.addOnOf && list !== null && list > line.price;
  return (
    <li className="cart-line">
      <span className="cart-line-picture">
        {line.imageUrl ? (
          <img src={line.imageUrl} alt="" />
        ) : (
          <Icon name={line.source === 'local' ? 'outlet' : 'parcel'} decorative />
        )}
      </span>
      <span className="cart-line-text">
        <strong>{line.name}</strong>
        <span className="cart-line-price">
          {formatMoney(line.price)}
          {discounted ? (
            <>
              {' '}
              <s>{formatMoney(list)}</s> save {formatMoney((list - line.price) * line.qty)}
            </>
          ) : null}
        </span>
        {line.source === 'local' ? (
          <small>
            {' · '}
            {line.kioskName || 'Retailer'} ·{' '}
            {outletCategoryOf(line.outletCategory, categories).name}
          </small>
        ) : null}
        {line.variantLabel ? <small>{line.variantLabel}</small> : null}
        {line.addOnOf ? <small>bought with {line.addOnOf.name}</small> : null}
      </span>
      <span className="cart-stepper" role="group" aria-label={`Quantity of ${line.name}`}>
        <button
          type="button"
          aria-label={`One ${line.name} less`}
          onClick={() => cart.setQty(line.key, line.qty - 1)}
        >
          −
        </button>
        <span aria-live="polite">{line.qty}</span>
        <button
          type="button"
          aria-label={`One ${line.name} more`}
          onClick={() => cart.setQty(line.key, line.qty + 1)}
        >
          +
        </button>
      </span>
    </li>
  );
}

export function CartLineList() {
  const cart = useCart();
  return (
    <ul className="cart-lines" aria-label="Cart lines">
      {cart.lines.map((line) => (
        <LineRow key={line.key} line={line} />
      ))}
    </ul>
  );
}

/** The desktop's side cart beside every view. */
export function SideCart({ onCheckout }: { onCheckout: () => void }) {
  const cart = useCart();
  return (
    <div className="consumer-cart-summary">
      <h2>Your cart</h2>
      <p className="tw-small">
        {cart.count === 0
          ? 'Nothing in it yet'
          : `${cart.count} ${cart.count === 1 ? 'item' : 'items'}`}
      </p>
      {cart.lines.length === 0 ? (
        <p className="consumer-cart-empty">Things you add stay here while you look around.</p>
      ) : (
        <>
          <CartLineList />
          <p className="cart-subtotal">
            <span>Subtotal</span> <strong>{formatMoney(cart.total)}</strong>
          </p>
          {cart.saved > 0 ? (
            <p className="tw-small">You save {formatMoney(cart.saved)} buying these together.</p>
          ) : null}
          <p className="tw-small">Delivery and fees are worked out at checkout.</p>
          <Button onClick={onCheckout}>Go to checkout</Button>
        </>
      )}
    </div>
  );
}
