import type { ButtonHTMLAttributes, ReactNode, Ref } from 'react';
import { Icon, type IconName } from './icon';
import '../../assets/widgets.css';

export type ButtonVariant = 'primary' | 'danger' | 'ghost';

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement> {
  variant?: ButtonVariant;
  /** An icon before the text. */
  icon?: IconName;
  /** While true the button is disabled and shows `busyText` (when given) in place of its text. */
  busy?: boolean;
  busyText?: ReactNode;
  ref?: Ref<HTMLButtonElement>;
}

/** The full-width action button; dimmed while disabled. */
export function Button({
  variant = 'primary',
  icon,
  busy = false,
  busyText,
  disabled,
  className,
  type = 'button',
  children,
  ...rest
}: ButtonProps) {
  return (
    <button
      {...rest}
      type={type}
      disabled={disabled || busy}
      aria-busy={busy || undefined}
      className={['tw-button', `tw-button-${variant}`, className ?? ''].filter(Boolean).join(' ')}
    >
      {icon ? <Icon name={icon} decorative /> : null}
      {busy && busyText !== undefined ? busyText : children}
    </button>
  );
}
