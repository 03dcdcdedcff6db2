import { Icon } from '../widgets/icon';
import { useLayoutFormat, type LayoutFormat } from './layout-format';
import '../../assets/frames.css';

const CHOICES: { format: LayoutFormat; label: string; icon: 'desktop' | 'mobile' }[] = [
  { format: 'desktop', label: 'Desktop', icon: 'desktop' },
  { format: 'mobile', label: 'Mobile', icon: 'mobile' },
];

/** The choice between the desktop and the phone layout; shown only on windows wide enough. */
export function FormatSwitch() {
  const { offered, format, setFormat } = useLayoutFormat();
  if (!offered) return null;
  return (
    <div className="tw-segmented" role="radiogroup" aria-label="Layout">
      {CHOICES.map((choice) => (
        <button
          key={choice.format}
          type="button"
          role="radio"
          aria-checked={format === choice.format}
          className={format === choice.format ? 'is-active' : undefined}
          onClick={() => setFormat(choice.format)}
        >
          <Icon name={choice.icon} decorative />
          {choice.label}
        </button>
      ))}
    </div>
  );
}
