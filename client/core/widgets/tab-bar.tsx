import { CountBadge, countedName } from './count-badge';
import { Icon, type IconName } from './icon';
import '../../assets/widgets.css';

export interface TabItem<K extends string = string> {
  key: K;
  label: string;
  icon: IconName;
  badge?: number | null;
}

export interface TabBarProps<K extends string> {
  tabs: readonly TabItem<K>[];
  active: K;
  onChange: (key: K) => void;
  label?: string;
}

/** The bottom tab bar: equal-width tabs with icon, label and a count badge ("9+" above 9). */
export function TabBar<K extends string>({
  tabs,
  active,
  onChange,
  label = 'Sections',
}: TabBarProps<K>) {
  return (
    <nav className="tw-tabbar" aria-label={label}>
      {tabs.map((tab) => (
        <button
          key={tab.key}
          type="button"
          className={tab.key === active ? 'tw-tab is-active' : 'tw-tab'}
          aria-current={tab.key === active ? 'page' : undefined}
          aria-label={countedName(tab.label, tab.badge)}
          onClick={() => onChange(tab.key)}
        >
          <span className="tw-tab-label">{tab.label}</span>
          {/* Drawn above the label (CSS order); after it in the page so the name reads as shown. */}
          <span className="tw-tab-icon">
            <Icon name={tab.icon} decorative />
            <CountBadge count={tab.badge} />
          </span>
        </button>
      ))}
    </nav>
  );
}
