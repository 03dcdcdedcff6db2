import { createContext, useContext, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  addLine,
  annotateLine,
  effectiveLines,
  removeLine,
  setLineQty,
  summarise,
  type Cart,
  type CartLine,
  type CartSummary,
  type EffectiveLine,
} from './cart-rules';
import { GroupKeys, type CheckoutResult } from './checkout-placing';

export interface CartApi extends CartSummary {
  /** The lines as charged (see `effectiveLines`). */
  lines: EffectiveLine[];
  add(line: Omit<CartLine, 'qty'> & { qty?: number }, n?: number): void;
  setQty(key: string, qty: number): void;
  remove(key: string): void;
  clear(): void;
  annotate(key: string, fields: Partial<CartLine>): void;
  /** The stored quantity under a line key (0 when absent). */
  quantityOf(key: string): number;
}

export interface CheckoutState {
  /** The finished checkout the Cart tab shows until it is closed. */
  result: CheckoutResult | null;
  setResult(result: CheckoutResult | null): void;
  /** One Idempotency-Key per order group, kept until that group has a definite answer. */
  keys: GroupKeys;
}

const CartContext = createContext<CartApi | null>(null);
const CheckoutContext = createContext<CheckoutState | null>(null);

/** The consumer's cart, kept in memory for as long as the consumer app is open. */
export function CartProvider({ children }: { children: ReactNode }) {
  const [cart, setCart] = useState<Cart>(() => new Map());
  const [result, setResult] = useState<CheckoutResult | null>(null);
  const keys = useRef(new GroupKeys()).current;

  const api = useMemo<CartApi>(() => {
    const lines = effectiveLines(cart);
    return {
      ...summarise(lines),
      lines,
      add: (line, n = 1) => setCart((c) => addLine(c, line, n)),
      setQty: (key, qty) => setCart((c) => setLineQty(c, key, qty)),
      remove: (key) => setCart((c) => removeLine(c, key)),
      clear: () => setCart(new Map()),
      annotate: (key, fields) => setCart((c) => annotateLine(c, key, fields)),
      quantityOf: (key) => cart.get(key)?.qty ?? 0,
    };
  }, [cart]);
  const checkout = useMemo<CheckoutState>(() => ({ result, setResult, keys }), [result, keys]);

  return (
    <CartContext.Provider value={api}>
      <CheckoutContext.Provider value={checkout}>{children}</CheckoutContext.Provider>
    </CartContext.Provider>
  );
}

export function useCart(): CartApi {
  const cart = useContext(CartContext);
  if (!cart) throw new Error('useCart outside the consumer app');
  return cart;
}

export function useCheckoutState(): CheckoutState {
  const state = useContext(CheckoutContext);
  if (!state) throw new Error('useCheckoutState outside the consumer app');
  return state;
}
