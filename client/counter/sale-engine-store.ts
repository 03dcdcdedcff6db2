import type { ApiClient } from '../core/api/api-client';
import { errorMessage } from '../core/api/api-error';
import type { CheckoutContext, SaleResult } from './kiosk-api';
import { fetchCheckoutContext, postSale } from './kiosk-api';
import type { OfflineSalesQueue, QueuedSale } from './offline-sales-queue';
import type {
  ChargeBlock,
  PaymentMethod,
  SaleAmounts,
  SaleDraft,
  SaleRequest,
  SplitMethod,
} from './sale-engine';
import {
  availableUnits,
  buildSaleRequest,
  chargeBlocks,
  changeCartLine,
  emptyDraft,
  isAmountText,
  phoneIsSendable,
  saleAmounts,
  saleLines,
} from './sale-engine';
import type { TillBook, TillLine } from './till-book';

export const STORE_REFUSED_SALE =
  'This sale could not be saved on this machine — its storage is full. Nothing was recorded.';

/** What the engine reads from around it; the provider keeps these current. */
export interface SaleEngineInputs {
  book: TillBook | null;
  reserved: Map<string, number>;
  online: boolean;
  /** The counter settings say `tillPromptsEnabled`. */
  tillPromptsEnabled: boolean;
}

export type CustomerLookup =
  | { status: 'idle' }
  | { status: 'loading'; phone: string }
  | { status: 'found'; phone: string; context: CheckoutContext }
  | { status: 'failed'; phone: string; message: string };

/** A finished sale, with the cart as it stood when Charge was pressed (for a receipt). */
export interface SaleOutcome {
  kind: 'recorded' | 'queued';
  result?: SaleResult;
  queued?: QueuedSale;
  request: SaleRequest;
  lines: Array<{ line: TillLine; qty: number }>;
  amounts: SaleAmounts;
  method: PaymentMethod;
  split: boolean;
  phone: string;
  cashIn: string;
  at: Date;
}

export interface SaleEngineState {
  draft: SaleDraft;
  search: string;
  /** Counter layout: the category chip; null is "All". */
  category: string | null;
  /** Counter layout: units added per addition, back to 1 after each. */
  multiplier: number;
  lookup: CustomerLookup;
  recording: boolean;
  error: string | null;
  finished: SaleOutcome | null;
}

export interface SaleEngineSnapshot extends SaleEngineState {
  inputs: SaleEngineInputs;
  amounts: SaleAmounts;
  /** Till prompts are in use: enabled in the counter settings and the till is online. */
  promptsInUse: boolean;
  blocks: ChargeBlock[];
  canCharge: boolean;
  /** Cart lines in the sale (quantity above 0), in cart order. */
  lines: Array<{ line: TillLine; qty: number; available: number }>;
}

export interface SaleEngineDeps {
  api: ApiClient;
  queue: OfflineSalesQueue;
  /** The system's online indication at the moment of charging. */
  isOnline: () => boolean;
  /** Called after an online sale was recorded (cache invalidation). */
  onRecorded?: (result: SaleResult) => void;
  now?: () => Date;
  newKey?: () => string;
}

function initialState(): SaleEngineState {
  return {
    draft: emptyDraft(),
    search: '',
    category: null,
    multiplier: 1,
    lookup: { status: 'idle' },
    recording: false,
    error: null,
    finished: null,
  };
}

/**
 * The one sale engine both till layouts drive: the cart, the payment, every derived amount,
 * the charge rules and recording a sale online or into the offline queue. Views subscribe to
 * its snapshot; nothing here depends on how the till is drawn.
 */
export class SaleEngine {
  private readonly deps: SaleEngineDeps;
  private readonly listeners = new Set<() => void>();
  private state: SaleEngineState = initialState();
  private inputs: SaleEngineInputs = {
    book: null,
    reserved: new Map(),
    online: true,
    tillPromptsEnabled: false,
  };
  private lineIndex = new Map<string, TillLine>();
  private snapshot: SaleEngineSnapshot;
  // Kept while an unchanged sale is charged again after a failure whose outcome is unknown,
  // so a sale whose answer was lost is recognised rather than recorded twice.
  private pendingKey: { body: string; key: string } | null = null;

  constructor(deps: SaleEngineDeps, inputs?: Partial<SaleEngineInputs>) {
    this.deps = deps;
    if (inputs) this.inputs = { ...this.inputs, ...inputs };
    this.indexBook();
    this.snapshot = this.derive();
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): SaleEngineSnapshot => this.snapshot;

  lineOf = (key: string): TillLine | undefined => this.lineIndex.get(key);

  /** Units of a line that can still be sold: its stock less what queued sales hold. */
  available = (key: string): number => availableUnits(this.lineOf(key), this.inputs.reserved);

  setInputs(inputs: Partial<SaleEngineInputs>): void {
    const bookChanged = inputs.book !== undefined && inputs.book !== this.inputs.book;
    const changed = (Object.keys(inputs) as Array<keyof SaleEngineInputs>).some(
      (k) => inputs[k] !== this.inputs[k],
    );
    if (!changed) return;
    this.update(() => {
      this.inputs = { ...this.inputs, ...inputs };
      if (bookChanged) this.indexBook();
    });
  }

  /** Adds units of a line, clamped to the units available. */
  add(key: string, count = 1): void {
    this.editSale(() => {
      this.state.draft = {
        ...this.state.draft,
        cart: changeCartLine(
          this.state.draft.cart,
          key,
          count,
          this.lineOf(key),
          this.available(key),
        ),
      };
    });
  }

  /**
   * Counter layout entry (tile, Enter or scan): adds the multiplier's count, then clears the
   * search and sets the multiplier back to 1.
   */
  addWithMultiplier(key: string): void {
    this.editSale(() => {
      this.state.draft = {
        ...this.state.draft,
        cart: changeCartLine(
          this.state.draft.cart,
          key,
          this.state.multiplier,
          this.lineOf(key),
          this.available(key),
        ),
      };
      this.state.multiplier = 1;
      this.state.search = '';
    });
  }

  remove(key: string, count = 1): void {
    this.editSale(() => {
      this.state.draft = {
        ...this.state.draft,
        cart: changeCartLine(
          this.state.draft.cart,
          key,
          -count,
          this.lineOf(key),
          this.available(key),
        ),
      };
    });
  }

  setPhone(phone: string): void {
    this.editSale(() => {
      this.state.draft = { ...this.state.draft, phone };
      // Any edit of the phone clears the shown answer.
      this.state.lookup = { status: 'idle' };
    });
  }

  setMethod(method: PaymentMethod): void {
    this.editSale(() => {
      this.state.draft = { ...this.state.draft, method };
    });
  }

  /** Toggling split clears the split amounts. */
  setSplit(split: boolean): void {
    this.editSale(() => {
      this.state.draft = {
        ...this.state.draft,
        split,
        splitAmounts: { cash: '', mpesa: '', card: '' },
      };
    });
  }

  /** Refuses text that is not an amount of 0 or more; the field keeps what it held. */
  setSplitAmount(method: SplitMethod, text: string): void {
    if (!isAmountText(text)) return;
    this.editSale(() => {
      this.state.draft = {
        ...this.state.draft,
        splitAmounts: { ...this.state.draft.splitAmounts, [method]: text },
      };
    });
  }

  setCashIn(cashIn: string): void {
    if (!isAmountText(cashIn)) return;
    this.editSale(() => {
      this.state.draft = { ...this.state.draft, cashIn };
    });
  }

  setSearch(search: string): void {
    this.update(() => {
      this.state.search = search;
    });
  }

  setCategory(category: string | null): void {
    this.update(() => {
      this.state.category = category;
    });
  }

  setMultiplier(multiplier: number): void {
    this.update(() => {
      this.state.multiplier = Math.max(1, Math.trunc(multiplier) || 1);
    });
  }

  /** The assistant ticks (or unticks) "received on the till". */
  setMpesaReceived(received: boolean): void {
    this.editSale(() => {
      this.state.draft = { ...this.state.draft, mpesaManuallyConfirmed: received };
    });
  }

  /** The till prompt for the current M-Pesa amount reached "success". */
  markPromptSucceeded(): void {
    this.update(() => {
      this.state.draft = { ...this.state.draft, mpesaPromptSucceeded: true };
    });
  }

  /** Looks the customer phone up; only informs, the platform applies deals itself. */
  async lookUp(): Promise<void> {
    const phone = this.state.draft.phone;
    if (!phoneIsSendable(phone) || this.state.lookup.status === 'loading') return;
    this.update(() => {
      this.state.lookup = { status: 'loading', phone };
    });
    let next: CustomerLookup;
    try {
      const context = await fetchCheckoutContext(this.deps.api, phone);
      next = { status: 'found', phone, context };
    } catch (error) {
      next = { status: 'failed', phone, message: errorMessage(error) };
    }
    // An edit of the phone meanwhile makes the answer stale.
    if (this.state.draft.phone !== phone) return;
    this.update(() => {
      this.state.lookup = next;
    });
  }

  /**
   * Records the sale: online with an idempotency key, offline into the queue. Resolves to the
   * outcome, or null when nothing was recorded (the cart then stays for correction).
   */
  async charge(): Promise<SaleOutcome | null> {
    const snap = this.snapshot;
    if (!snap.canCharge) return null;
    const request = buildSaleRequest(snap.draft, snap.amounts, this.lineOf);
    const now = this.deps.now?.() ?? new Date();
    const base = {
      request,
      lines: saleLines(snap.draft.cart, this.lineOf),
      amounts: snap.amounts,
      method: snap.draft.method,
      split: snap.draft.split,
      phone: snap.draft.phone,
      cashIn: snap.draft.cashIn,
      at: now,
    };

    if (!this.deps.isOnline()) {
      let queued: QueuedSale;
      // Charge stays blocked until the sale is on the disk, so it cannot be queued twice.
      this.update(() => {
        this.state.recording = true;
        this.state.error = null;
      });
      try {
        queued = await this.deps.queue.enqueue(request, now);
      } catch {
        this.update(() => {
          this.state.recording = false;
          this.state.error = STORE_REFUSED_SALE;
        });
        return null;
      }
      const outcome: SaleOutcome = { kind: 'queued', queued, ...base };
      this.finish(outcome);
      return outcome;
    }

    const body = JSON.stringify(request);
    const key =
      this.pendingKey?.body === body
        ? this.pendingKey.key
        : (this.deps.newKey?.() ?? globalThis.crypto.randomUUID());
    this.pendingKey = { body, key };
    this.update(() => {
      this.state.recording = true;
      this.state.error = null;
    });
    let result: SaleResult;
    try {
      result = await postSale(this.deps.api, request, key);
    } catch (error) {
      this.update(() => {
        this.state.recording = false;
        this.state.error = errorMessage(error, 'Sale failed');
      });
      return null;
    }
    const outcome: SaleOutcome = { kind: 'recorded', result, ...base };
    this.finish(outcome);
    this.deps.onRecorded?.(result);
    void this.deps.queue.sync(this.deps.api);
    return outcome;
  }

  /** Empties the sale: cart, phone, look-up, search, category, split, cash in, multiplier, method. */
  clear(): void {
    // The sale is on its way: clearing now would let it record unseen and free Charge for a
    // second post of the same goods.
    if (this.state.recording) return;
    this.pendingKey = null;
    this.update(() => {
      this.state = { ...initialState(), finished: this.state.finished };
    });
  }

  /** Leaves the finished view for a new sale. */
  dismissFinished(): void {
    this.update(() => {
      this.state.finished = null;
    });
  }

  dismissError(): void {
    this.update(() => {
      this.state.error = null;
    });
  }

  private finish(outcome: SaleOutcome): void {
    this.pendingKey = null;
    this.update(() => {
      this.state = { ...initialState(), finished: outcome };
    });
  }

  /**
   * A change to what is being sold or how it is paid. Ignored while the sale records: the
   * request already went out, so anything added now would be wiped unseen when it finishes.
   */
  private editSale(change: () => void): void {
    if (this.state.recording) return;
    this.update(change);
  }

  private indexBook(): void {
    this.lineIndex = new Map((this.inputs.book?.rows ?? []).map((line) => [line.key, line]));
  }

  /**
   * Applies a change, clears M-Pesa confirmations when the M-Pesa amount moved and "Cash in"
   * when no cash is due any more (a hidden field must not pay, give change or open the drawer),
   * and publishes.
   */
  private update(change: () => void): void {
    const before = this.snapshot.amounts.mpesaAmount;
    this.state = { ...this.state };
    change();
    let next = this.derive();
    if (next.amounts.cashDue === 0 && this.state.draft.cashIn !== '') {
      this.state.draft = { ...this.state.draft, cashIn: '' };
      next = this.derive();
    }
    if (next.amounts.mpesaAmount !== before) {
      const { draft } = this.state;
      if (draft.mpesaPromptSucceeded || draft.mpesaManuallyConfirmed) {
        this.state.draft = { ...draft, mpesaPromptSucceeded: false, mpesaManuallyConfirmed: false };
        next = this.derive();
      }
    }
    this.snapshot = next;
    for (const listener of this.listeners) listener();
  }

  private derive(): SaleEngineSnapshot {
    const amounts = saleAmounts(this.state.draft, this.lineOf);
    const promptsInUse = this.inputs.tillPromptsEnabled && this.inputs.online;
    const blocks = chargeBlocks(this.state.draft, amounts, {
      online: this.inputs.online,
      promptsInUse,
      recording: this.state.recording,
    });
    const lines = saleLines(this.state.draft.cart, this.lineOf).map((entry) => ({
      ...entry,
      available: this.available(entry.line.key),
    }));
    return {
      ...this.state,
      inputs: this.inputs,
      amounts,
      promptsInUse,
      blocks,
      canCharge: blocks.length === 0,
      lines,
    };
  }
}
