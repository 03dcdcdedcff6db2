import { useQueryClient } from '@tanstack/react-query';
import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent,
  type RefObject,
} from 'react';
import { useApiClient } from '../../core/api/api-context';
import { invalidateKeys } from '../../core/api/query';
import { formatDateTime } from '../../core/formats/date-time';
import { formatMoney } from '../../core/formats/money';
import { useSession } from '../../core/session/session-context';
import { Button } from '../../core/widgets/button';
import { Icon } from '../../core/widgets/icon';
import { Spinner } from '../../core/widgets/spinner';
import { kioskKeys } from '../kiosk-api';
import { PrinterSettingsSheet } from '../printing/printer-settings-sheet';
import { targetDisplayName } from '../printing/printer-settings';
import { useTillPrinter, type TillPrinterService } from '../printing/use-till-printer';
import type { HostPrinting } from '../printing/host-printing';
import {
  PAYMENT_METHODS,
  type CartEntry,
  type PaymentMethod,
  type SplitMethod,
} from '../sale-engine';
import { useOfflineSales, useSaleEngine, useTill } from '../sale-engine-context';
import type { SaleEngine, SaleEngineSnapshot, SaleOutcome } from '../sale-engine-store';
import { MpesaSettlement } from '../take-payment-sheet';
import type { TillLine } from '../till-book';
import { TillAnnouncer } from '../till-announcer';
import { plural } from '../till-texts';
import { counterReceipt } from './counter-receipt';
import {
  bookCategories,
  gridLines,
  lineForCode,
  nextMethod,
  parseMultiplier,
} from './counter-rules';
import { ClearSaleSheet } from './clear-sale-sheet';
import { FinishedSaleSheet } from './finished-sale-sheet';
import { HeldSalesSheet } from './held-sales-sheet';
import { TillStepper, type SaleLineProps } from '../till-stepper';
import { useWhenNear } from '../when-near';
import { UnknownCodeSheet } from './unknown-code-sheet';
import { removeScannedText, WedgeScanner, type WedgeScannerOptions } from './wedge-scanner';
import './counter-till.css';

/** Tiles the grid draws at the most, scrolled down to its end; typing narrows the rest. */
export const GRID_LIMIT = 200;
/** Tiles drawn at once for a new list, at most: more than a large window shows. */
const FIRST_TILES = 48;

/**
 * Which tile each drawn line takes, by the tiles' React keys. A line drawn before keeps its tile;
 * a newly drawn line takes over a tile whose line is gone, so a keystroke changes the texts of
 * the tiles on screen instead of removing them and making new ones (several times the work in
 * the slower web engines). The tile of `keep` (the one last focused) is never handed to another
 * line: the focus must not stay on a tile that now sells something else.
 */
export function tileSlots(
  previous: ReadonlyMap<string, number>,
  lines: readonly string[],
  keep: string | null,
): Map<string, number> {
  const next = new Map<string, number>();
  for (const line of lines) {
    const slot = previous.get(line);
    if (slot !== undefined) next.set(line, slot);
  }
  const free: number[] = [];
  let fresh = 0;
  for (const [line, slot] of previous) {
    fresh = Math.max(fresh, slot + 1);
    if (!next.has(line) && line !== keep) free.push(slot);
  }
  free.reverse();
  for (const line of lines) {
    if (!next.has(line)) next.set(line, free.pop() ?? fresh++);
  }
  return next;
}

/**
 * The tiles drawn before whose keys no drawn line now takes, with the line each showed, in key
 * order: kept in the page, hidden, to be handed over later.
 */
export function spareTiles(
  before: ReadonlyMap<number, TillLine>,
  slots: ReadonlyMap<string, number>,
): Array<[number, TillLine]> {
  const taken = new Set(slots.values());
  return [...before].filter(([slot]) => !taken.has(slot)).sort((a, b) => a[0] - b[0]);
}

/** How near the window's foot the grid's end asks for more tiles, in pixels. */
const NEAR_END = 48;

/**
 * How many tiles fill a height of the window (from the grid's top down): the rows down it,
 * the last part-shown, ending far enough past the foot that the grid does not grow at once.
 * `gap` is the space between rows.
 */
export function screenfulOfTiles(columns: number, tileHeight: number, gap: number, below: number) {
  if (!(tileHeight > 0) || !(below > 0)) return FIRST_TILES;
  const rows = Math.floor((below + NEAR_END + gap) / (tileHeight + gap)) + 1;
  return Math.min(FIRST_TILES, Math.max(1, columns) * rows);
}

const METHOD_LABELS: Record<PaymentMethod, string> = {
  cash: 'Cash',
  mpesa: 'M-Pesa',
  card: 'Card',
  debt: 'Debt',
};
const SPLIT_LABELS: Record<SplitMethod, string> = { cash: 'Cash', mpesa: 'M-Pesa', card: 'Card' };

const TEXT_INPUT_TYPES = new Set(['text', 'search', 'tel', 'number', 'email', 'url', 'password']);

function isTextField(element: Element | null): boolean {
  if (element instanceof HTMLTextAreaElement) return true;
  if (element instanceof HTMLInputElement) return TEXT_INPUT_TYPES.has(element.type);
  return element instanceof HTMLElement && element.isContentEditable;
}

function isPressable(element: HTMLElement): boolean {
  return (
    element.matches('button, summary, [role="button"], [role="checkbox"], [role="switch"]') ||
    (element instanceof HTMLInputElement &&
      (element.type === 'checkbox' || element.type === 'radio'))
  );
}

type ScannerTiming = Pick<WedgeScannerOptions, 'now' | 'setTimer' | 'clearTimer'>;
let scannerTiming: ScannerTiming = {};

/** Tests drive the scanner's clock and its idle timer by hand. */
export function setScannerTimingForTesting(timing: ScannerTiming): void {
  scannerTiming = timing;
}

export function counterChargeLabel(sale: SaleEngineSnapshot): string {
  if (sale.recording) return 'Recording…';
  if (sale.blocks.includes('debt-needs-phone')) return 'Enter the customer phone for the debt';
  if (sale.blocks.includes('mpesa-unsettled')) return 'Take the M-Pesa payment first';
  return `Charge ${formatMoney(sale.amounts.subtotal)}  ·  F9`;
}

export interface CounterTillProps {
  /** The host's printer commands; the desktop host's own when not given. */
  printerHost?: HostPrinting | null;
}

/** The counter layout: a keyboard-and-scanner till for a desk counter, over the one sale engine. */
export function CounterTill({ printerHost }: CounterTillProps) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const { profile } = useSession();
  const till = useTill();
  const { engine, sale } = useSaleEngine();
  const offline = useOfflineSales();
  const printer = useTillPrinter(printerHost);
  const searchBox = useRef<HTMLInputElement>(null);
  const phoneBox = useRef<HTMLInputElement>(null);
  const [printerSheet, setPrinterSheet] = useState(false);
  const [heldSheet, setHeldSheet] = useState(false);
  const [unknownCode, setUnknownCode] = useState<string | null>(null);
  const [confirmClear, setConfirmClear] = useState(false);

  const rows = useMemo(() => till.book.data?.rows ?? [], [till.book.data]);
  const focusSearch = useCallback(() => searchBox.current?.focus(), []);
  const openPrinterSheet = useCallback(() => setPrinterSheet(true), []);
  const openHeldSheet = useCallback(() => setHeldSheet(true), []);

  // The connectivity banner gives way to the till's own online chip.
  useEffect(() => {
    const root = document.documentElement;
    root.setAttribute('data-counter-till', '');
    return () => root.removeAttribute('data-counter-till');
  }, []);

  // The search box takes focus as soon as it is there (after the till book has loaded).
  const loading = till.book.loading;
  useEffect(() => {
    if (!loading) focusSearch();
  }, [loading, focusSearch]);

  const servedBy = profile?.fullName?.trim() ? profile.fullName : null;
  const receiptFor = useCallback(
    (outcome: SaleOutcome) =>
      counterReceipt(outcome, { settings: till.settings, servedBy, now: outcome.at }),
    [till.settings, servedBy],
  );

  const charge = useCallback(async () => {
    const outcome = await engine.charge();
    if (!outcome) return;
    if (outcome.kind === 'recorded') void invalidateKeys(queryClient, [kioskKeys.till]);
    const receipt = receiptFor(outcome);
    // Pulse and receipt go out together; neither waits for the other's answer.
    if (outcome.cashIn.trim() !== '' || outcome.amounts.cashDue > 0) void printer.openDrawer();
    if (printer.canOpenDrawer) void printer.printReceipt(receipt);
  }, [engine, queryClient, receiptFor, printer]);

  const addLine = useCallback(
    (key: string) => {
      engine.addWithMultiplier(key);
      focusSearch();
    },
    [engine, focusSearch],
  );

  const scanned = useCallback(
    (code: string) => {
      const snapshot = engine.getSnapshot();
      if (snapshot.finished) engine.dismissFinished();
      // A scan means the cashier goes on with the sale.
      setConfirmClear(false);
      const line = lineForCode(rows, code);
      if (line) addLine(line.key);
      else setUnknownCode(code);
    },
    [engine, rows, addLine],
  );

  // The scanner listens before any field, so its Enter never reaches the focused control.
  const scannedRef = useRef(scanned);
  scannedRef.current = scanned;
  const scannerPaused = unknownCode !== null;
  useEffect(() => {
    if (scannerPaused) return;
    const scanner = new WedgeScanner({
      ...scannerTiming,
      onScan: (code) => {
        removeScannedText(code, document.activeElement);
        scannedRef.current(code);
      },
    });
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (scanner.handleKey(event)) {
        event.preventDefault();
        event.stopPropagation();
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      scanner.dispose();
    };
  }, [scannerPaused]);

  const chargeRef = useRef(charge);
  chargeRef.current = charge;
  const otherSheetOpen = printerSheet || heldSheet || unknownCode !== null || confirmClear;
  useEffect(() => {
    if (otherSheetOpen) return;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.defaultPrevented || event.ctrlKey || event.altKey || event.metaKey) return;
      const snapshot = engine.getSnapshot();
      switch (event.key) {
        case 'F2':
          event.preventDefault();
          phoneBox.current?.focus();
          return;
        case 'F3':
          event.preventDefault();
          engine.setSplit(false);
          engine.setMethod(nextMethod(snapshot.draft.method));
          return;
        case 'F8':
          event.preventDefault();
          void printer.openDrawer();
          return;
        case 'F9':
          event.preventDefault();
          void chargeRef.current();
          return;
        case 'Escape':
          if (snapshot.search !== '') engine.setSearch('');
          // Lines in the cart: ask before emptying it, a stray Escape costs a whole sale.
          else if (snapshot.amounts.units > 0) setConfirmClear(true);
          else return;
          event.preventDefault();
          focusSearch();
          return;
      }
      // Typing anywhere lands in the search box; a space too, unless a control has focus and
      // the space is its press.
      const active = document.activeElement;
      if (event.key === ' ' && active instanceof HTMLElement && isPressable(active)) return;
      if (event.key.length === 1 && !isTextField(active)) {
        if (snapshot.finished) engine.dismissFinished();
        focusSearch();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [otherSheetOpen, engine, printer, focusSearch]);

  useEffect(() => {
    if (heldSheet && offline.held.length === 0) setHeldSheet(false);
  }, [heldSheet, offline.held.length]);

  const finishedReceipt = useMemo(
    () => (sale.finished ? receiptFor(sale.finished) : null),
    [sale.finished, receiptFor],
  );

  const onSearchKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    const text = sale.search;
    const multiplier = parseMultiplier(text);
    if (multiplier !== null) {
      event.preventDefault();
      engine.setMultiplier(multiplier);
      engine.setSearch('');
      return;
    }
    if (text.trim() === '') return;
    event.preventDefault();
    const first = gridLines(rows, sale.category, text).find(
      (line) => engine.available(line.key) > 0,
    );
    if (first) addLine(first.key);
  };

  if (till.book.loading) {
    return (
      <div className="tw-counter-till tw-counter-loading">
        <Spinner label="Loading the till" />
      </div>
    );
  }

  return (
    <div className="tw-counter-till">
      <TillAnnouncer />
      <CounterHeader
        printer={printer}
        onOpenPrinter={openPrinterSheet}
        onOpenHeld={openHeldSheet}
      />
      <div className="tw-counter-body">
        <section className="tw-counter-left" aria-label="Products">
          <div className="tw-counter-search">
            <input
              ref={searchBox}
              type="search"
              className="tw-input"
              aria-label="Search products"
              placeholder="Scan, or type a name — Enter adds it"
              autoComplete="off"
              spellCheck={false}
              value={sale.search}
              onChange={(event) => engine.setSearch(event.target.value)}
              onKeyDown={onSearchKey}
            />
            {sale.multiplier > 1 ? (
              <span className="tw-counter-multiplier" aria-label="Quantity multiplier">
                ×{sale.multiplier}
              </span>
            ) : null}
          </div>
          <CategoryChips engine={engine} rows={rows} active={sale.category} />
          <ProductGrid
            rows={rows}
            category={sale.category}
            search={sale.search}
            cart={sale.draft.cart}
            inputs={sale.inputs}
            engine={engine}
            onAdd={addLine}
          />
        </section>
        <CartPanel sale={sale} engine={engine} phoneBox={phoneBox} onCharge={charge} />
      </div>

      {sale.finished && finishedReceipt ? (
        <FinishedSaleSheet
          outcome={sale.finished}
          receipt={finishedReceipt}
          returnFocus={searchBox}
          canOpenDrawer={printer.canOpenDrawer}
          onPrint={() => printer.printReceipt(finishedReceipt)}
          onOpenDrawer={printer.openDrawer}
          onNewSale={() => {
            engine.dismissFinished();
            focusSearch();
          }}
        />
      ) : null}
      {unknownCode !== null ? (
        <UnknownCodeSheet
          code={unknownCode}
          rows={rows}
          online={till.online}
          onTaught={(line) => {
            setUnknownCode(null);
            addLine(line.key);
            till.refetchBook();
          }}
          onClose={() => {
            setUnknownCode(null);
            focusSearch();
          }}
        />
      ) : null}
      {confirmClear && sale.lines.length > 0 ? (
        <ClearSaleSheet
          units={sale.amounts.units}
          total={sale.amounts.subtotal}
          returnFocus={searchBox}
          onKeep={() => setConfirmClear(false)}
          onClear={() => {
            setConfirmClear(false);
            engine.clear();
          }}
        />
      ) : null}
      {heldSheet ? (
        <HeldSalesSheet
          held={offline.held}
          onRetry={(key) => till.queue.retryHeld(key, api)}
          onDiscard={(key) => void till.queue.discardHeld(key).catch(() => undefined)}
          onClose={() => setHeldSheet(false)}
        />
      ) : null}
      <PrinterSettingsSheet
        open={printerSheet}
        onClose={() => {
          setPrinterSheet(false);
          focusSearch();
        }}
        printer={printer}
      />
    </div>
  );
}

// The parts of the till below are drawn again only when what they show changed: a scan changes
// the cart and one tile, not the header, the chips or the other lines.

const CounterHeader = memo(function CounterHeader({
  printer,
  onOpenPrinter,
  onOpenHeld,
}: {
  printer: TillPrinterService;
  onOpenPrinter: () => void;
  onOpenHeld: () => void;
}) {
  const { online, book, refetchBook, sync } = useTill();
  const { queue, held, syncing } = useOfflineSales();
  return (
    <header className="tw-counter-header">
      <span className={`tw-counter-chip ${online ? 'is-online' : 'is-offline'}`} role="status">
        <Icon name={online ? 'dot-live' : 'dot-alert'} decorative />
        {online ? 'Online' : 'Offline — still selling'}
      </span>
      {queue.length > 0 ? (
        <button type="button" className="tw-counter-chip" onClick={sync}>
          <Icon name="sync" decorative />
          {`${queue.length} to sync`}
          {syncing ? ' (syncing…)' : ''}
        </button>
      ) : null}
      {held.length > 0 ? (
        <button type="button" className="tw-counter-chip is-warning" onClick={onOpenHeld}>
          <Icon name="warning" decorative />
          {`${held.length} needs attention`}
        </button>
      ) : null}
      {book.fromStore && book.takenAt ? (
        <button type="button" className="tw-counter-chip" onClick={refetchBook}>
          <Icon name="clock" decorative />
          {`Prices from ${formatDateTime(book.takenAt)}`}
        </button>
      ) : null}
      {printer.lastError ? (
        <button
          type="button"
          className="tw-counter-chip is-error"
          title={`Printer: ${printer.lastError}`}
          onClick={onOpenPrinter}
        >
          <Icon name="printer" decorative />
          <span className="tw-counter-chip-text">{`Printer: ${printer.lastError}`}</span>
        </button>
      ) : null}
      <span className="tw-counter-hint">F2 customer · F3 payment · F8 drawer · F9 charge</span>
      <button type="button" className="tw-counter-printer" onClick={onOpenPrinter}>
        <Icon name="printer" decorative />
        {printer.target.kind === 'dialog' ? 'No printer' : targetDisplayName(printer.target)}
      </button>
    </header>
  );
});

const CategoryChips = memo(function CategoryChips({
  engine,
  rows,
  active,
}: {
  engine: SaleEngine;
  rows: TillLine[];
  active: string | null;
}) {
  const categories = useMemo(() => bookCategories(rows), [rows]);
  if (categories.length === 0) return null;
  return (
    <div className="tw-counter-chips" role="group" aria-label="Categories">
      <button
        type="button"
        aria-pressed={active === null}
        className="tw-counter-category"
        onClick={() => engine.setCategory(null)}
      >
        All
      </button>
      {categories.map((category) => (
        <button
          key={category}
          type="button"
          aria-pressed={active === category}
          className="tw-counter-category"
          // The active chip pressed again goes back to "All".
          onClick={() => engine.setCategory(active === category ? null : category)}
        >
          {category}
        </button>
      ))}
    </div>
  );
});

interface ProductGridProps {
  rows: TillLine[];
  category: string | null;
  search: string;
  cart: CartEntry[];
  /**
   * The engine's inputs (its book, the units queued sales hold): the tiles' units left, read
   * through `engine`, change with them.
   */
  inputs: SaleEngineSnapshot['inputs'];
  engine: SaleEngine;
  onAdd: (key: string) => void;
}

/** The tiles drawn for the current list; the spare ones are hidden. */
function shownItems(list: HTMLElement): HTMLElement[] {
  return (Array.from(list.children) as HTMLElement[]).filter((item) => !item.hidden);
}

/** Tiles per row as laid out: those level with the first. */
function gridColumns(list: HTMLElement): number {
  const items = shownItems(list);
  const top = items[0]?.offsetTop;
  return Math.max(1, items.filter((item) => item.offsetTop === top).length);
}

/**
 * The grid is one tab stop (the last tile visited, else the first that can be sold); arrow keys,
 * Home and End move between tiles, skipping those with nothing left. Tab goes on to the cart.
 */
const ProductGrid = memo(function ProductGrid({
  rows,
  category,
  search,
  cart,
  engine,
  onAdd,
}: ProductGridProps) {
  const list = useRef<HTMLUListElement>(null);
  const [visited, setVisited] = useState<string | null>(null);
  const shown = useMemo(() => gridLines(rows, category, search), [rows, category, search]);
  const hasGrid = rows.length > 0 && shown.length > 0;
  // The screenful is measured once the grid is first shown and on resizes, never per keystroke
  // (it forces a layout).
  const [screenful, setScreenful] = useState(FIRST_TILES);
  const measured = useRef(false);
  useLayoutEffect(() => {
    const measure = () => {
      const first = list.current ? shownItems(list.current)[0] : undefined;
      // Hidden while nothing matches: measured when it shows again.
      measured.current = Boolean(list.current && first && !list.current.hidden);
      if (!list.current || !first || !measured.current) return;
      // The rows from the grid's top down to the window's foot, not the whole window's height.
      const below = window.innerHeight - Math.max(0, list.current.getBoundingClientRect().top);
      setScreenful(
        screenfulOfTiles(
          gridColumns(list.current),
          first.offsetHeight,
          parseFloat(getComputedStyle(list.current).rowGap) || 0,
          Math.max(first.offsetHeight, below),
        ),
      );
    };
    if (!measured.current) measure();
    window.addEventListener('resize', measure);
    return () => window.removeEventListener('resize', measure);
  }, [hasGrid]);
  // A new list draws one screenful; each time the grid's end comes near the window (scrolled, or
  // reached by the arrow keys) another follows. So a keystroke swaps at most a screenful of tiles:
  // adding and removing hundreds of them costs several frames in the slower web engines.
  // Kept by what was asked, not by the list: a book refreshed by a sale keeps what was scrolled to.
  const asked = `${category ?? ''}\n${search}`;
  const [grown, setGrown] = useState<{ asked: string; count: number } | null>(null);
  const observes = typeof IntersectionObserver !== 'undefined';
  const count = !observes ? GRID_LIMIT : grown?.asked === asked ? grown.count : screenful;
  const drawn = shown.slice(0, Math.min(count, GRID_LIMIT));
  const growMore = useCallback(
    () => setGrown({ asked, count: Math.min(GRID_LIMIT, count + screenful) }),
    [asked, count, screenful],
  );
  // The tiles as last drawn, spares included: each line's tile key, and the line each tile
  // showed. Read while drawing, written once the drawing is on screen.
  const slotsDrawn = useRef<ReadonlyMap<string, number>>(new Map());
  const tilesDrawn = useRef<ReadonlyMap<number, TillLine>>(new Map());
  const slots = tileSlots(
    slotsDrawn.current,
    drawn.map((line) => line.key),
    visited,
  );
  // A tile whose line is no longer drawn stays in the page, hidden, for a later keystroke to hand
  // over: changing a tile's texts costs a fraction of making one, and a search that matches
  // nothing no longer throws the whole grid away.
  const spares = spareTiles(tilesDrawn.current, slots);
  useLayoutEffect(() => {
    const nextSlots = new Map(slots);
    const nextTiles = new Map<number, TillLine>();
    for (const line of drawn) nextTiles.set(slots.get(line.key)!, line);
    for (const [slot, line] of spares) {
      nextSlots.set(line.key, slot);
      nextTiles.set(slot, line);
    }
    slotsDrawn.current = nextSlots;
    tilesDrawn.current = nextTiles;
  });
  const inCart = useMemo(() => new Map(cart.map((entry) => [entry.key, entry.qty])), [cart]);
  const sellable = drawn.map((line) => engine.available(line.key) > 0);
  const stop =
    drawn.find((line, at) => line.key === visited && sellable[at])?.key ??
    drawn.find((_, at) => sellable[at])?.key;

  const onGridKey = (event: KeyboardEvent<HTMLUListElement>) => {
    if (event.ctrlKey || event.altKey || event.metaKey || !list.current) return;
    const buttons = Array.from(
      list.current.querySelectorAll<HTMLButtonElement>('li:not([hidden]) > button'),
    );
    const from = buttons.findIndex((button) => button === document.activeElement);
    if (from < 0) return;
    const columns = gridColumns(list.current);
    // Where to go, and which way to carry on past a tile with nothing left.
    const moves: Record<string, [number, number]> = {
      ArrowRight: [from + 1, 1],
      ArrowLeft: [from - 1, -1],
      ArrowDown: [from + columns, 1],
      ArrowUp: [from - columns, -1],
      Home: [0, 1],
      End: [buttons.length - 1, -1],
    };
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    let [to] = move;
    while (buttons[to]?.disabled) to += move[1];
    const target = buttons[to];
    if (target && !target.disabled) target.focus();
  };

  if (rows.length === 0) {
    return <p className="tw-counter-empty">Nothing in stock. Add products in the Inventory tab.</p>;
  }
  return (
    <>
      <ul
        ref={list}
        className="tw-counter-grid"
        aria-label="Products"
        hidden={drawn.length === 0}
        onKeyDown={onGridKey}
      >
        {/* One list, drawn tiles then spares: a tile moving between them keeps its element. */}
        {[
          ...drawn.map((line) => [slots.get(line.key)!, line, false] as const),
          ...spares.map(([slot, line]) => [slot, line, true] as const),
        ].map(([slot, line, spare]) => (
          <ProductTile
            key={slot}
            line={line}
            available={engine.available(line.key)}
            qty={inCart.get(line.key) ?? 0}
            tabStop={!spare && line.key === stop}
            hidden={spare}
            onVisit={setVisited}
            onAdd={onAdd}
          />
        ))}
      </ul>
      {shown.length === 0 ? <p className="tw-counter-empty">Nothing matches that.</p> : null}
      {observes && drawn.length < Math.min(shown.length, GRID_LIMIT) ? (
        <GridEnd list={shown} count={drawn.length} onNear={growMore} />
      ) : null}
      {shown.length > GRID_LIMIT ? (
        <p className="tw-counter-more">
          {`${shown.length - GRID_LIMIT} more — type to narrow the list`}
        </p>
      ) : null}
    </>
  );
});

/**
 * An empty mark after the drawn tiles that asks for more when it comes within a little of the
 * window's foot. A screenful ends a part-shown row beyond the foot, so a new list does not grow
 * at once; scrolling down does. Watched afresh for each list and each growth, so a grid still
 * short of the window's end keeps growing.
 */
function GridEnd({ list, count, onNear }: { list: TillLine[]; count: number; onNear: () => void }) {
  const mark = useRef<HTMLDivElement>(null);
  useWhenNear(mark, onNear, [list, count], `0px 0px ${NEAR_END}px 0px`);
  return <div ref={mark} className="tw-counter-grid-end" aria-hidden="true" />;
}

interface ProductTileProps {
  line: TillLine;
  available: number;
  qty: number;
  /** The grid's one tab stop. */
  tabStop: boolean;
  /** A spare tile, kept for a later line. */
  hidden?: boolean;
  onVisit: (key: string) => void;
  onAdd: (key: string) => void;
}

/**
 * A tile's accessible name: what it shows, in the order it is in the page ("Sugar 1kg, KES 185,
 * 20 left, 2 in the cart"), so a speech-input user can say what they see.
 */
function tileName(name: string, price: number, available: number, qty: number): string {
  const base = `${name}, ${formatMoney(price)}, ${available} left`;
  return qty > 0 ? `${base}, ${qty} in the cart` : base;
}

/** One tile; drawn again only when its own line, units or quantity changed (not every scan). */
const ProductTile = memo(function ProductTile({
  line,
  available,
  qty,
  tabStop,
  hidden = false,
  onVisit,
  onAdd,
}: ProductTileProps) {
  const api = useApiClient();
  const image = api.resolveMediaUrl(line.imageUrl);
  return (
    <li hidden={hidden}>
      <button
        type="button"
        className="tw-counter-tile"
        disabled={available <= 0}
        tabIndex={tabStop ? 0 : -1}
        aria-label={tileName(line.name, line.price, available, qty)}
        onFocus={() => onVisit(line.key)}
        onClick={() => onAdd(line.key)}
      >
        {/* The spaces keep each part a word of its own in the visible text the name must hold;
            the count in the cart is drawn in the corner but comes last, as in the name. */}
        {/* Keyed by its address: a tile handed to another line must not show the old picture. */}
        {image ? <img key={image} src={image} alt="" loading="lazy" /> : null}
        <span className="tw-counter-tile-name">{line.name}</span>{' '}
        <span className="tw-counter-tile-price">{formatMoney(line.price)}</span>{' '}
        <span className="tw-counter-tile-left">{`${available} left`}</span>
        {qty > 0 ? (
          <>
            {' '}
            <span className="tw-counter-tile-qty" aria-hidden="true">
              {qty}
            </span>
          </>
        ) : null}
      </button>
    </li>
  );
});

function LookupAnswer({ sale }: { sale: SaleEngineSnapshot }) {
  const { lookup } = sale;
  if (lookup.status === 'loading') return <Spinner size="small" label="Looking up" />;
  if (lookup.status === 'failed') {
    return (
      <p className="tw-counter-error" role="alert">
        {lookup.message}
      </p>
    );
  }
  if (lookup.status !== 'found') return null;
  const { consumer, claimedDeals, pendingRedemptions } = lookup.context;
  if (!consumer) {
    return (
      <p className="tw-counter-note">
        No customer found for that number — sale proceeds without points.
      </p>
    );
  }
  const deals = claimedDeals?.length ?? 0;
  const redemptions = pendingRedemptions?.length ?? 0;
  return (
    <p className="tw-counter-customer">
      <strong>{consumer.fullName ?? ''}</strong>
      {deals > 0 ? ` · ${plural(deals, 'deal')} apply at checkout` : ''}
      {redemptions > 0 ? ` · ${plural(redemptions, 'redemption')}` : ''}
    </p>
  );
}

const CartLine = memo(function CartLine({ line, qty, available, engine }: SaleLineProps) {
  return (
    <li aria-label={line.name || 'Item'}>
      <div className="tw-counter-cart-name">
        <span>{line.name || 'Item'}</span>
        <small>{`${formatMoney(line.price)} each`}</small>
      </div>
      <TillStepper
        line={line}
        qty={qty}
        available={available}
        engine={engine}
        className="tw-counter-stepper"
      />
      <strong className="tw-counter-cart-amount">{formatMoney(line.price * qty)}</strong>
    </li>
  );
});

function CartPanel({
  sale,
  engine,
  phoneBox,
  onCharge,
}: {
  sale: SaleEngineSnapshot;
  engine: SaleEngine;
  phoneBox: RefObject<HTMLInputElement | null>;
  onCharge: () => Promise<void>;
}) {
  const { online } = useTill();
  const { draft, amounts } = sale;
  return (
    <section className="tw-counter-right" aria-label="Sale">
      {sale.lines.length === 0 ? (
        <p className="tw-counter-empty">Scan an item, or start typing.</p>
      ) : (
        <ul className="tw-counter-cart" aria-label="Cart">
          {sale.lines.map(({ line, qty, available }) => (
            <CartLine key={line.key} line={line} qty={qty} available={available} engine={engine} />
          ))}
        </ul>
      )}
      <div className="tw-counter-total">
        <span>Total</span>
        <strong>{formatMoney(amounts.subtotal)}</strong>
      </div>

      <div className="tw-counter-phone">
        <label>
          <span>Customer phone (F2)</span>
          <input
            ref={phoneBox}
            type="tel"
            className="tw-input"
            placeholder="+2547…"
            value={draft.phone}
            onChange={(event) => engine.setPhone(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === 'Enter' && online) void engine.lookUp();
            }}
          />
        </label>
        <Button
          variant="ghost"
          disabled={!online || draft.phone.length < 10 || sale.lookup.status === 'loading'}
          onClick={() => void engine.lookUp()}
        >
          Look up
        </Button>
      </div>
      <LookupAnswer sale={sale} />

      <div className="tw-counter-payment-head">
        <h3>Payment (F3)</h3>
        <label className="tw-counter-switch">
          <input
            type="checkbox"
            checked={draft.split}
            onChange={(event) => engine.setSplit(event.target.checked)}
          />
          Split
        </label>
      </div>
      {draft.split ? (
        <div className="tw-counter-split">
          {(Object.keys(SPLIT_LABELS) as SplitMethod[]).map((method) => (
            <label key={method}>
              <span>{SPLIT_LABELS[method]}</span>
              <input
                type="text"
                inputMode="decimal"
                className="tw-input"
                value={draft.splitAmounts[method]}
                onChange={(event) => engine.setSplitAmount(method, event.target.value)}
              />
            </label>
          ))}
          <div className="tw-counter-row">
            <span>Debt (remainder)</span>
            <strong>{formatMoney(amounts.debt)}</strong>
          </div>
          {amounts.splitPaid > amounts.subtotal ? (
            <p className="tw-counter-error">Split amounts exceed the subtotal.</p>
          ) : null}
        </div>
      ) : (
        <div className="tw-counter-methods" role="group" aria-label="Payment method">
          {PAYMENT_METHODS.map((method) => (
            <button
              key={method}
              type="button"
              aria-pressed={draft.method === method}
              onClick={() => engine.setMethod(method)}
            >
              {METHOD_LABELS[method]}
            </button>
          ))}
        </div>
      )}
      {amounts.cashDue > 0 ? (
        <div className="tw-counter-cash">
          <label>
            <span>Cash in</span>
            <input
              type="text"
              inputMode="decimal"
              className="tw-input"
              placeholder={String(amounts.cashDue)}
              value={draft.cashIn}
              onChange={(event) => engine.setCashIn(event.target.value)}
            />
          </label>
          <strong className="tw-counter-change">{`Change ${formatMoney(amounts.change)}`}</strong>
        </div>
      ) : null}
      <MpesaSettlement />
      {sale.error ? (
        <p className="tw-counter-error" role="alert">
          {sale.error}
        </p>
      ) : null}
      <Button
        className="tw-counter-charge"
        disabled={!sale.canCharge}
        onClick={() => void onCharge()}
      >
        {counterChargeLabel(sale)}
      </Button>
    </section>
  );
}
