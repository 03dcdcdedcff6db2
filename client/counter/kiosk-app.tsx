import { useEffect } from 'react';
import { SwitchAccountButton } from '../core/session/role-switcher';
import { KioskNotificationsCorner } from './kiosk-notifications-corner';
import { useSession } from '../core/session/session-context';
import { PhoneFrame } from '../core/startup/phone-frame';
import { mirrorScope } from './offline-mirror';
import { SaleEngineProvider } from './sale-engine-context';
import { SellTab } from './sell-tab';

/** An older till kept its own copy of the book under this key; the mirror replaced it. */
const OBSOLETE_TILL_BOOK_KEY = 'tw_till_book';

/** The counter app; until its frame and other tabs arrive it opens on the Sell tab. */
export default function KioskApp() {
  const { profile } = useSession();
  useEffect(() => {
    try {
      localStorage.removeItem(OBSOLETE_TILL_BOOK_KEY);
    } catch {
      // nothing to remove from a store that cannot be reached
    }
  }, []);
  return (
    <PhoneFrame>
      <SaleEngineProvider scope={mirrorScope(profile)}>
        <div className="till-app">
          <header className="till-app-head">
            <h1>Sell</h1>
            {profile?.fullName ? <span className="till-line-meta">{profile.fullName}</span> : null}
            <KioskNotificationsCorner />
          </header>
          <SellTab />
          <footer className="till-app-foot">
            <SwitchAccountButton />
          </footer>
        </div>
      </SaleEngineProvider>
    </PhoneFrame>
  );
}
