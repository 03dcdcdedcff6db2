import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { readWord, writeText } from './stores';

export type LayoutFormat = 'desktop' | 'mobile';

export const LAYOUT_FORMAT_KEY = 'tw_layout_format';
/** Windows at least this wide may use the desktop layout. */
export const DESKTOP_MIN_WIDTH = 1024;
/** Windows at least this wide also show the right side panel. */
export const RAIL_MIN_WIDTH = 1280;

export interface LayoutFormatState {
  offered: boolean;
  format: LayoutFormat;
  desktop: boolean;
  rail: boolean;
  setFormat: (format: LayoutFormat) => void;
}

export function storedLayoutFormat(): LayoutFormat {
  return readWord('persistent', LAYOUT_FORMAT_KEY) === 'mobile' ? 'mobile' : 'desktop';
}

/** The layout that applies to a window of this width with this stored choice. */
export function layoutFor(width: number, format: LayoutFormat) {
  const offered = width >= DESKTOP_MIN_WIDTH;
  const desktop = offered && format === 'desktop';
  return { offered, desktop, rail: desktop && width >= RAIL_MIN_WIDTH };
}

function subscribeToWidth(onChange: () => void): () => void {
  window.addEventListener('resize', onChange);
  return () => window.removeEventListener('resize', onChange);
}

function windowWidth(): number {
  return window.innerWidth;
}

const LayoutFormatContext = createContext<LayoutFormatState | null>(null);

export function LayoutFormatProvider({ children }: { children: ReactNode }) {
  const width = useSyncExternalStore(subscribeToWidth, windowWidth, () => 0);
  const [format, setFormatState] = useState<LayoutFormat>(storedLayoutFormat);
  const setFormat = useCallback((next: LayoutFormat) => {
    writeText('persistent', LAYOUT_FORMAT_KEY, next);
    setFormatState(next);
  }, []);
  const { offered, desktop, rail } = layoutFor(width, format);

  useEffect(() => {
    document.documentElement.dataset.format = desktop ? 'desktop' : 'mobile';
  }, [desktop]);

  const value = useMemo(
    () => ({ offered, format, desktop, rail, setFormat }),
    [offered, format, desktop, rail, setFormat],
  );
  return <LayoutFormatContext.Provider value={value}>{children}</LayoutFormatContext.Provider>;
}

/** The layout context; outside a provider (tests of single views) the phone layout applies. */
export function useLayoutFormat(): LayoutFormatState {
  return useContext(LayoutFormatContext) ?? fallbackState;
}

const fallbackState: LayoutFormatState = {
  offered: false,
  format: 'mobile',
  desktop: false,
  rail: false,
  setFormat: () => {},
};
