import { Icon } from '../core/widgets/icon';
import { Segmented } from '../core/widgets/segmented';
import { useCounterMode } from './counter-mode';

const CHOICES = [
  { value: 'counter', label: 'Counter', icon: 'receipt' },
  { value: 'phone', label: 'Phone till', icon: 'mobile' },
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
      <Segmented
        role="radio"
        label="Till layout"
        options={CHOICES}
        value={counter ? 'counter' : 'phone'}
        onChange={(choice) => setCounter(choice === 'counter')}
      />
    </div>
  );
}
