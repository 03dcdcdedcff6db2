import { useEffect, useRef, useState, useSyncExternalStore } from 'react';
import { Icon } from '../widgets/icon';
import '../../assets/frames.css';

/** How long "Back online" stays up after the network returns. */
export const BACK_ONLINE_MS = 2500;

function subscribeOnline(onChange: () => void): () => void {
  window.addEventListener('online', onChange);
  window.addEventListener('offline', onChange);
  return () => {
    window.removeEventListener('online', onChange);
    window.removeEventListener('offline', onChange);
  };
}

const isOnline = () => navigator.onLine;

/** The network state the platform reports, re-rendering on every change. */
export function useOnline(): boolean {
  return useSyncExternalStore(subscribeOnline, isOnline, () => true);
}

/** The banner at the top of every frame: red while offline, green "Back online" for a moment after. */
export function ConnectivityBanner() {
  const online = useOnline();
  const wasOffline = useRef(!online);
  const [showBack, setShowBack] = useState(false);

  useEffect(() => {
    if (!online) {
      wasOffline.current = true;
      setShowBack(false);
      return;
    }
    if (!wasOffline.current) return;
    wasOffline.current = false;
    setShowBack(true);
    const timer = window.setTimeout(() => setShowBack(false), BACK_ONLINE_MS);
    return () => window.clearTimeout(timer);
  }, [online]);

  if (!online) {
    return (
      <div className="tw-net-banner tw-net-offline" role="status">
        <Icon name="antenna" decorative />
        No Internet Connection
      </div>
    );
  }
  if (showBack) {
    return (
      <div className="tw-net-banner tw-net-online" role="status">
        <Icon name="check" decorative />
        Back online
      </div>
    );
  }
  return null;
}
