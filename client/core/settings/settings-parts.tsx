import { useId, type ComponentProps, type ReactNode } from 'react';
import { Icon, type IconName } from '../widgets/icon';
import { TextInput } from '../widgets/text-input';
import './settings.css';

// Small pieces the settings sections share: headings, rows, switches and digit fields.

/** A titled part of the settings screen, found by assistive technology as a region. */
export function Section({
  title,
  children,
  className,
}: {
  title: string;
  children: ReactNode;
  className?: string;
}) {
  const id = useId();
  return (
    <section
      className={['settings-section', className ?? ''].filter(Boolean).join(' ')}
      aria-labelledby={id}
    >
      <h2 id={id} className="settings-heading">
        {title}
      </h2>
      {children}
    </section>
  );
}

/** A row that opens something: icon, title and a hint under it. */
export function SettingsRow({
  icon,
  title,
  hint,
  onClick,
  tone,
}: {
  icon?: IconName;
  title: ReactNode;
  hint?: ReactNode;
  onClick: () => void;
  tone?: 'danger';
}) {
  return (
    <button
      type="button"
      className={['settings-row', tone === 'danger' ? 'settings-row-danger' : '']
        .filter(Boolean)
        .join(' ')}
      onClick={onClick}
    >
      {icon ? <Icon name={icon} decorative /> : null}
      <span className="settings-row-text">
        <span className="settings-row-title">{title}</span>
        {hint ? <span className="settings-row-hint">{hint}</span> : null}
      </span>
      <Icon name="chevron-right" decorative className="settings-row-chevron" />
    </button>
  );
}

/** A row with an on/off switch named by its title. */
export function SwitchRow({
  title,
  hint,
  checked,
  disabled,
  onToggle,
}: {
  title: ReactNode;
  hint: ReactNode;
  checked: boolean;
  disabled?: boolean;
  onToggle: () => void;
}) {
  const titleId = useId();
  const hintId = useId();
  return (
    <div className="settings-switch-row">
      <span className="settings-row-text">
        <span id={titleId} className="settings-row-title">
          {title}
        </span>
        <span id={hintId} className="settings-row-hint">
          {hint}
        </span>
      </span>
      <button
        type="button"
        role="switch"
        aria-checked={checked}
        aria-labelledby={titleId}
        aria-describedby={hintId}
        className="settings-switch"
        disabled={disabled}
        onClick={onToggle}
      >
        <span className="settings-switch-knob" />
      </button>
    </div>
  );
}

/** A field that keeps digits only, masked unless `visible`; at most `max` of them. */
export function DigitsInput({
  value,
  onChange,
  max = 6,
  visible = false,
  ...rest
}: Omit<ComponentProps<typeof TextInput>, 'value' | 'onChange' | 'type' | 'maxLength'> & {
  value: string;
  onChange: (value: string) => void;
  max?: number;
  visible?: boolean;
}) {
  return (
    <TextInput
      {...rest}
      type={visible ? 'text' : 'password'}
      inputMode="numeric"
      autoComplete={visible ? 'one-time-code' : 'off'}
      maxLength={max}
      value={value}
      onChange={(event) => onChange(event.target.value.replace(/\D/g, '').slice(0, max))}
    />
  );
}

export function ErrorLine({ message }: { message: string }) {
  return message ? (
    <p className="settings-error" role="alert">
      {message}
    </p>
  ) : null;
}

export function SuccessLine({ message }: { message: string | undefined }) {
  return message ? (
    <p className="settings-success" role="status">
      {message}
    </p>
  ) : null;
}
