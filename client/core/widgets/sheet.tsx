import { useEffect, useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useBackAction } from '../startup/back-actions';
import { Icon } from './icon';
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
}

/**
 * A modal sheet over the view. It closes on its "Close" button, a click outside it and Escape,
 * and registers a back action while it is open.
 */
export function Sheet({ open = true, ...props }: SheetProps) {
  if (!open) return null;
  return createPortal(<OpenSheet {...props} />, document.body);
}

function OpenSheet({ title, action, onClose, children, className }: Omit<SheetProps, 'open'>) {
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  useBackAction(onClose);

  useEffect(() => {
    const previous = document.activeElement as HTMLElement | null;
    panel.current?.focus();
    return () => previous?.focus?.();
  }, []);

  return (
    <div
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
        onKeyDown={(event) => {
          if (event.key === 'Escape') {
            event.stopPropagation();
            onClose();
          }
        }}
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
