import { useRef } from 'react';
import { Icon } from './icon';
import '../../assets/widgets.css';

export interface SearchBoxProps {
  value: string;
  onChange: (value: string) => void;
  placeholder?: string;
  autoFocus?: boolean;
  /** The accessible name; the placeholder when not given. */
  label?: string;
}

/** A search field with a "×" that empties it. */
export function SearchBox({
  value,
  onChange,
  placeholder = 'Search…',
  autoFocus,
  label,
}: SearchBoxProps) {
  const input = useRef<HTMLInputElement>(null);
  return (
    <div className="tw-search">
      <Icon name="search" decorative className="tw-search-icon" />
      <input
        ref={input}
        type="search"
        value={value}
        placeholder={placeholder}
        aria-label={label ?? placeholder}
        autoFocus={autoFocus}
        onChange={(event) => onChange(event.target.value)}
      />
      {value ? (
        <button
          type="button"
          className="tw-search-clear"
          aria-label="Clear search"
          onClick={() => {
            onChange('');
            input.current?.focus();
          }}
        >
          ×
        </button>
      ) : null}
    </div>
  );
}
