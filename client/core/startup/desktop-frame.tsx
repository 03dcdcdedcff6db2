import type { ReactNode } from 'react';
import { CountBadge, countedName } from '../widgets/count-badge';
import { Icon, type IconName } from '../widgets/icon';
import { Logo } from '../widgets/logo';
import { ConnectivityBanner } from './connectivity-banner';
import { useLayoutFormat } from './layout-format';
import '../../assets/frames.css';

export interface NavEntry<K extends string = string> {
  key: K;
  label: string;
  icon: IconName;
  badge?: number | null;
}

export interface NavSection<K extends string = string> {
  /** The small label above the section's entries. */
  label?: string;
  entries: readonly NavEntry<K>[];
}

export interface DesktopFrameProps<K extends string> {
  sections: readonly NavSection<K>[];
  active: K | null;
  onNavigate: (key: K) => void;
  /** Under the logo at the top of the navigation column (an outlet name, a role). */
  brand?: ReactNode;
  /** At the foot of the navigation column (the account, the format switch). */
  navFooter?: ReactNode;
  /** The right side panel; shown only on windows wide enough for it. */
  panel?: ReactNode;
  children: ReactNode;
}

/** The desktop layout: side navigation, the main column and, on wide windows, a right panel. */
export function DesktopFrame<K extends string>({
  sections,
  active,
  onNavigate,
  brand,
  navFooter,
  panel,
  children,
}: DesktopFrameProps<K>) {
  const { rail } = useLayoutFormat();
  return (
    <div className="tw-desktop">
      <nav className="tw-sidenav" aria-label="Main">
        <div className="tw-sidenav-brand">
          <Logo />
          {brand ? <div className="tw-sidenav-sub">{brand}</div> : null}
        </div>
        <div className="tw-sidenav-sections">
          {sections.map((section, index) => (
            <div className="tw-sidenav-section" key={section.label ?? index}>
              {section.label ? <div className="tw-sidenav-label">{section.label}</div> : null}
              {section.entries.map((entry) => (
                <button
                  key={entry.key}
                  type="button"
                  className={entry.key === active ? 'tw-navitem is-active' : 'tw-navitem'}
                  aria-current={entry.key === active ? 'page' : undefined}
                  aria-label={countedName(entry.label, entry.badge)}
                  onClick={() => onNavigate(entry.key)}
                >
                  <Icon name={entry.icon} decorative />
                  <span className="tw-navitem-label">{entry.label}</span>
                  <CountBadge count={entry.badge} />
                </button>
              ))}
            </div>
          ))}
        </div>
        {navFooter ? <div className="tw-sidenav-foot">{navFooter}</div> : null}
      </nav>
      <div className="tw-desktop-main">
        <ConnectivityBanner />
        <main className="tw-desktop-content">{children}</main>
      </div>
      {rail && panel ? (
        <aside className="tw-desktop-panel" aria-label="Side panel">
          {panel}
        </aside>
      ) : null}
    </div>
  );
}
