import { useMemo, useState, type ReactNode } from 'react';
import { useFieldId } from './field';
import { Icon } from './icon';
import { SearchBox } from './search-box';
import { Sheet } from './sheet';
import '../../assets/widgets.css';

export interface ChoiceOption<V extends string = string> {
  value: V;
  label: string;
}

/** Most options a search lists at once. */
export const MAX_LISTED = 100;

/**
 * The options that match a search: every blank-separated word of the search must occur in the
 * option's label, ignoring case. At most `MAX_LISTED` are listed; `more` counts the rest.
 */
export function matchOptions<O extends { label: string }>(
  options: readonly O[],
  search: string,
): { listed: O[]; more: number } {
  const words = search.toLowerCase().split(/\s+/).filter(Boolean);
  const matches = options.filter((option) => {
    const label = option.label.toLowerCase();
    return words.every((word) => label.includes(word));
  });
  return { listed: matches.slice(0, MAX_LISTED), more: Math.max(0, matches.length - MAX_LISTED) };
}

export interface SearchableChoiceProps<V extends string> {
  options: readonly ChoiceOption<V>[];
  value: V | null | undefined;
  onChange: (value: V) => void;
  /** The sheet's title; the placeholder when not given. */
  title?: ReactNode;
  placeholder?: string;
  /** The search field's hint inside the sheet. */
  searchPlaceholder?: string;
  /** What the sheet says when nothing matches the search. */
  emptyText?: string;
  disabled?: boolean;
}

/** A button showing the chosen option that opens a searchable list of all options. */
export function SearchableChoice<V extends string>({
  options,
  value,
  onChange,
  title,
  placeholder = 'Select…',
  searchPlaceholder,
  emptyText = 'No matches',
  disabled,
}: SearchableChoiceProps<V>) {
  const fieldId = useFieldId();
  const [open, setOpen] = useState(false);
  const [search, setSearch] = useState('');
  const chosen = options.find((option) => option.value === value);
  const { listed, more } = useMemo(() => matchOptions(options, search), [options, search]);
  const close = () => {
    setOpen(false);
    setSearch('');
  };

  return (
    <>
      <button
        id={fieldId}
        type="button"
        className={['tw-choice', chosen ? '' : 'tw-choice-empty'].filter(Boolean).join(' ')}
        disabled={disabled}
        aria-haspopup="dialog"
        onClick={() => setOpen(true)}
      >
        <span>{chosen ? chosen.label : placeholder}</span>
        <Icon name="chevron-right" decorative />
      </button>
      <Sheet open={open} title={title ?? placeholder} onClose={close}>
        <SearchBox value={search} onChange={setSearch} placeholder={searchPlaceholder} autoFocus />
        {listed.length === 0 ? (
          <p className="tw-choice-none">{emptyText}</p>
        ) : (
          <ul className="tw-choice-list">
            {listed.map((option) => (
              <li key={option.value}>
                <button
                  type="button"
                  className={
                    option.value === value ? 'tw-choice-option is-chosen' : 'tw-choice-option'
                  }
                  aria-current={option.value === value || undefined}
                  onClick={() => {
                    onChange(option.value);
                    close();
                  }}
                >
                  {option.label}
                  {option.value === value ? <Icon name="check" decorative /> : null}
                </button>
              </li>
            ))}
          </ul>
        )}
        {more > 0 ? (
          <p className="tw-choice-more">{`${more} more — type to narrow the list`}</p>
        ) : null}
      </Sheet>
    </>
  );
}
