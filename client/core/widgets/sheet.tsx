import {
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
} from 'react';
import { createPortal } from 'react-dom';
import { useBackAction } from '../startup/back-actions';
import { Icon } from './icon';
import { isTopModalLayer, openModalLayer, tabStops } from './modal-layers';
import '../../assets/widgets.css';

export interface SheetProps {
  /** The sheet is drawn only while open; it defaults to open so callers may mount it instead. */
  open?: boolean;
  title: ReactNode;
  /** An action beside the title. */
  action?: ReactNode;
  onClose: () => void;
  children: ReactNode;
  className?: string;
  /**
   * Where focus goes when the sheet closes; by default back to what had it when the sheet
   * opened (the button that opened it).
   */
  returnFocus?: RefObject<HTMLElement | null>;
}

/**
 * A modal sheet over the view. It closes on its "Close" button, a click outside it and Escape
 * (wherever focus is), and registers a back action while it is open. While it is open the page
 * behind is inert and Tab goes round inside it; when it closes, focus goes back.
 */
export function Sheet({ open = true, ...props }: SheetProps) {
  if (!open) return null;
  return createPortal(<OpenSheet {...props} />, document.body);
}

function OpenSheet({
  title,
  action,
  onClose,
  children,
  className,
  returnFocus,
}: Omit<SheetProps, 'open'>) {
  const titleId = useId();
  const backdrop = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  const returnRef = useRef(returnFocus);
  // Taken while drawing, before a control inside (autoFocus) can take focus.
  const [opener] = useState(() =>
    document.activeElement instanceof HTMLElement ? document.activeElement : null,
  );
  useBackAction(onClose);
  useEffect(() => {
    closeRef.current = onClose;
    returnRef.current = returnFocus;
  });

  // A layout effect, so the page behind is inert before anything can take focus there.
  useLayoutEffect(() => {
    const layer = backdrop.current;
    if (!layer) return;
    const closeLayer = openModalLayer(layer);
    // A control that took focus on its own (autoFocus) keeps it; else the dialog itself has it.
    if (!panel.current?.contains(document.activeElement)) panel.current?.focus();

    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || !isTopModalLayer(layer) || !panel.current) return;
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        closeRef.current();
      } else if (event.key === 'Tab' && !event.ctrlKey && !event.altKey && !event.metaKey) {
        keepTabInside(event, panel.current);
      }
    };
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('keydown', onKey);
      closeLayer();
      const target = returnRef.current?.current ?? opener;
      // The page behind is live again, so focus can land there.
      if (target?.isConnected) target.focus();
    };
  }, [opener]);

  return (
    <div
      ref={backdrop}
      className="tw-sheet-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={panel}
        className={['tw-sheet', className ?? ''].filter(Boolean).join(' ')}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
      >
        <div className="tw-sheet-head">
          <h2 id={titleId}>{title}</h2>
          {action ? <div className="tw-sheet-action">{action}</div> : null}
          <button type="button" className="tw-icon-button" aria-label="Close" onClick={onClose}>
            <Icon name="close" decorative />
          </button>
        </div>
        <div className="tw-sheet-body">{children}</div>
      </div>
    </div>
  );
}

/** Tab from the last stop goes to the first, Shift+Tab from the first (or the panel) to the last. */
function keepTabInside(event: KeyboardEvent, panel: HTMLElement): void {
  const stops = tabStops(panel);
  const first = stops[0];
  const last = stops[stops.length - 1];
  const active = document.activeElement;
  if (!first || !last) {
    event.preventDefault();
    panel.focus();
    return;
  }
  const inside = active instanceof Node && panel.contains(active);
  if (event.shiftKey) {
    if (!inside || active === first || active === panel) {
      event.preventDefault();
      last.focus();
    }
  } else if (!inside || active === last) {
    event.preventDefault();
    first.focus();
  }
}
