import type { ReactNode } from 'react';
import { ConnectivityBanner } from './connectivity-banner';
import { useLayoutFormat } from './layout-format';
import '../../assets/frames.css';

export interface PhoneFrameProps {
  children: ReactNode;
  /** Shown beside the phone-sized card on wide windows (the signed-out panel). */
  aside?: ReactNode;
}

/**
 * The phone-sized column: the whole window on narrow windows; on wide ones a centred card, with
 * the optional side panel and, when the user chose the phone layout, a way back to the desktop one.
 */
export function PhoneFrame({ children, aside }: PhoneFrameProps) {
  const { offered, format, setFormat } = useLayoutFormat();
  return (
    <div className="tw-phone-stage">
      <div className="tw-phone-frame">
        <ConnectivityBanner />
        <main className="tw-phone-content">{children}</main>
      </div>
      {aside && offered ? <aside className="tw-phone-aside">{aside}</aside> : null}
      {offered && format === 'mobile' ? (
        <button type="button" className="tw-use-desktop" onClick={() => setFormat('desktop')}>
          ⤢ Use the desktop layout
        </button>
      ) : null}
    </div>
  );
}
