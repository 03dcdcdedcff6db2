import { Icon } from '../core/widgets/icon';
import { useCounterMode } from './counter-mode';

const CHOICES = [
  { on: true, label: 'Counter', icon: 'receipt' },
  { on: false, label: 'Phone till', icon: 'mobile' },
] as const;

/** The settings row that chooses the full-window till; shown only where it can be used. */
export function CounterLayoutChoice() {
  const { offered, counter, setCounter } = useCounterMode();
  if (!offered) return null;
  return (
    <div className="settings-switch-row">
      <span className="settings-row-text">
        <span className="settings-row-title">
          <Icon name="receipt" decorative /> Counter
        </span>
        <span className="settings-row-hint">
          The full-window till: a product grid, the keyboard, a barcode scanner and the receipt
          printer
        </span>
      </span>
      <div className="tw-segmented" role="radiogroup" aria-label="Till layout">
        {CHOICES.map((choice) => (
          <button
            key={choice.label}
            type="button"
            role="radio"
            aria-checked={counter === choice.on}
            className={counter === choice.on ? 'is-active' : undefined}
            onClick={() => setCounter(choice.on)}
          >
            <Icon name={choice.icon} decorative />
            {choice.label}
          </button>
        ))}
      </div>
    </div>
  );
}
