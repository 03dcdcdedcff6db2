import type { ReactNode } from 'react';
import { useBackStack } from '../startup/back-actions';
import '../../assets/widgets.css';

export interface ScreenProps {
  title: ReactNode;
  /** The screen's own back action, used when nothing else registered one. */
  onBack?: () => void;
  /** The right-hand part of the header (bell, menu, actions). */
  right?: ReactNode;
  children: ReactNode;
  className?: string;
}

/**
 * A screen with a sticky header above its scrolling content. The back button runs the most
 * recent registered back action, else the screen's own; the title follows the registrations.
 */
export function Screen({ title, onBack, right, children, className }: ScreenProps) {
  const stack = useBackStack();
  const canGoBack = stack.depth > 0 || onBack !== undefined;
  return (
    <section className={['tw-screen', className ?? ''].filter(Boolean).join(' ')}>
      <header className="tw-screen-head">
        {canGoBack ? (
          <button
            type="button"
            className="tw-back"
            aria-label="Back"
            onClick={() => {
              if (!stack.back()) onBack?.();
            }}
          >
            ‹
          </button>
        ) : null}
        <h1 className="tw-screen-title">{stack.title ?? title}</h1>
        {right ? <div className="tw-screen-right">{right}</div> : null}
      </header>
      <div className="tw-screen-body">{children}</div>
    </section>
  );
}
