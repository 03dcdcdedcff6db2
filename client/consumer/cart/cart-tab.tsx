import { EmptyText } from '../../core/widgets/empty-text';
import { useCart, useCheckoutState } from './cart-context';
import { CheckoutForm } from './checkout-form';
import { PaymentWait } from './payment-wait';

/** The Cart tab: a finished checkout's result, the empty cart, or the checkout form. */
export function CartTab() {
  const cart = useCart();
  const { result } = useCheckoutState();
  if (result) return <PaymentWait result={result} />;
  if (cart.lines.length === 0) {
    return (
      <EmptyText icon="cart">
        Your cart is empty. Add products from Deals › Products or Outlets.
      </EmptyText>
    );
  }
  return <CheckoutForm />;
}
