import { useState, type ReactNode } from 'react';
import { NotificationBell } from '../notifications/notification-bell';
import { RoleSwitcherSheet } from '../session/role-switcher';
import { PhoneFrame } from '../startup/phone-frame';
import { Button } from '../widgets/button';
import { Icon, type IconName } from '../widgets/icon';
import { Logo } from '../widgets/logo';
import { Screen } from '../widgets/screen';
import { TabBar, type TabItem } from '../widgets/tab-bar';
import './console-frame.css';

export interface ConsoleFrameProps<K extends string> {
  /** The role's own class on the console, for what only that console draws. */
  className: string;
  /** The screen open over the tabs, or null for the tab itself. */
  sub: { title: string; onBack: () => void; content: ReactNode } | null;
  title: ReactNode;
  onMe: () => void;
  onBell: () => void;
  /** What the role adds to the header after the bell (the agent's duty chip). */
  actions?: ReactNode;
  tabs: readonly TabItem<K>[];
  tab: K;
  onTab: (tab: K) => void;
  tabsLabel: string;
  /** The active tab's content. */
  children: ReactNode;
}

/** A staff console in the phone frame: the tab with Me and the bell above it, or an open screen. */
export function ConsoleFrame<K extends string>(props: ConsoleFrameProps<K>) {
  const { sub } = props;
  return (
    <PhoneFrame>
      <div className={`console-frame ${props.className}`}>
        {sub ? (
          <Screen title={sub.title} onBack={sub.onBack}>
            {sub.content}
          </Screen>
        ) : (
          <>
            <Screen
              title={props.title}
              right={
                <>
                  <button
                    type="button"
                    className="console-me-button"
                    aria-label="Me"
                    onClick={props.onMe}
                  >
                    <Icon name="user" decorative />
                  </button>
                  <NotificationBell onOpen={props.onBell} />
                  {props.actions}
                </>
              }
            >
              {props.children}
            </Screen>
            <TabBar
              tabs={props.tabs}
              active={props.tab}
              onChange={props.onTab}
              label={props.tabsLabel}
            />
          </>
        )}
      </div>
    </PhoneFrame>
  );
}

/** The logo as a console's home title. */
export function ConsoleLogo() {
  return (
    <span className="console-logo">
      <Logo />
    </span>
  );
}

/** One of a console home's ways into the day's work. */
export function ConsoleTile({
  icon,
  title,
  note,
  onClick,
}: {
  icon: IconName;
  title: string;
  note: string;
  onClick: () => void;
}) {
  return (
    <button type="button" className="console-tile" onClick={onClick}>
      <Icon name={icon} decorative />
      <span className="console-tile-title">{title}</span>
      <span className="console-tile-note">{note}</span>
    </button>
  );
}

/** One of Me's entries: a screen of the role's own, with a short mark when it needs the user. */
export interface ConsoleMeEntry {
  icon: IconName;
  label: string;
  note?: string | null;
  onOpen: () => void;
}

function MeEntry({ icon, label, note, onOpen }: ConsoleMeEntry) {
  return (
    <li>
      <button type="button" className="console-me-entry" onClick={onOpen}>
        <Icon name={icon} decorative />
        <span>{label}</span>
        {note ? <span className="console-me-note">{note}</span> : null}
        <span className="console-chevron" aria-hidden="true">
          ›
        </span>
      </button>
    </li>
  );
}

/**
 * "Me" of a console: what the role puts first, the role's entries, the way to settings, and the
 * other roles; signing out only where the role offers it here.
 */
export function ConsoleMe({
  children,
  entries = [],
  onSettings,
  onSignOut,
}: {
  children?: ReactNode;
  entries?: readonly ConsoleMeEntry[];
  onSettings: () => void;
  onSignOut?: () => void;
}) {
  const [switching, setSwitching] = useState(false);
  return (
    <div className="console-me">
      {children}
      <ul className="console-me-list">
        {entries.map((entry) => (
          <MeEntry key={entry.label} {...entry} />
        ))}
        <MeEntry icon="settings" label="Settings" onOpen={onSettings} />
      </ul>
      <Button onClick={() => setSwitching(true)}>Switch account / role</Button>
      {onSignOut ? (
        <Button variant="danger" onClick={onSignOut}>
          Sign out
        </Button>
      ) : null}
      {switching ? <RoleSwitcherSheet onClose={() => setSwitching(false)} /> : null}
    </div>
  );
}
