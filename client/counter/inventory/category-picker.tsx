import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { useFieldId } from '../../core/widgets/field';
import { Icon } from '../../core/widgets/icon';
import { SearchBox } from '../../core/widgets/search-box';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { useCategories, useCategoryPins, usePinCategory, type Category } from './inventory-api';
import { categoryMatches } from './inventory-rules';
import './inventory.css';

export const OTHER_CATEGORY = 'Other';

/** A button with the chosen category that opens the searchable list with pins. */
export function CategoryPicker({
  value,
  onChange,
}: {
  value: string;
  onChange: (name: string) => void;
}) {
  const fieldId = useFieldId();
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        id={fieldId}
        type="button"
        className={value ? 'tw-choice' : 'tw-choice tw-choice-empty'}
        aria-haspopup="dialog"
        onClick={() => setOpen(true)}
      >
        <span>{value || 'Select a category…'}</span>
        <Icon name="chevron-right" decorative />
      </button>
      {open ? (
        <CategorySheet
          onClose={() => setOpen(false)}
          onChoose={(name) => {
            onChange(name);
            setOpen(false);
          }}
        />
      ) : null}
    </>
  );
}

function CategorySheet({
  onClose,
  onChoose,
}: {
  onClose: () => void;
  onChoose: (name: string) => void;
}) {
  const [search, setSearch] = useState('');
  const all = useCategories();
  const pins = useCategoryPins();
  const pin = usePinCategory();
  const pinned = pins.data?.pinned ?? [];
  const suggested = pins.data?.suggested ?? [];
  const pinnedIds = new Set(pinned.map((c) => c.id));
  const searching = search.trim() !== '';
  const matches = (all.data ?? []).filter((c) => categoryMatches(c.name, search));

  const row = (category: Category, note?: string) => {
    const isPinned = pinnedIds.has(category.id);
    return (
      <li key={`${note ? 's' : 'a'}-${category.id}`} className="inv-category-row">
        <button type="button" className="inv-category-name" onClick={() => onChoose(category.name)}>
          <span>{category.name}</span>
          {note ? <small>{note}</small> : null}
        </button>
        <button
          type="button"
          className="inv-star"
          aria-pressed={isPinned}
          aria-label={isPinned ? `Unpin ${category.name}` : `Pin ${category.name}`}
          disabled={pin.isPending}
          onClick={() => pin.mutate({ id: category.id, pin: !isPinned })}
        >
          {isPinned ? '★' : '☆'}
        </button>
      </li>
    );
  };

  return (
    <Sheet title="Category" onClose={onClose}>
      <SearchBox value={search} onChange={setSearch} placeholder="Search categories…" autoFocus />
      {pin.isError ? (
        <p className="inv-error" role="alert">
          {errorMessage(pin.error)}
        </p>
      ) : null}
      {!searching && (pinned.length > 0 || suggested.length > 0) ? (
        <>
          <h3 className="inv-heading">
            {pinned.length > 0 ? 'Your categories' : 'What you sell most'}
          </h3>
          <ul className="inv-category-list">
            {pinned.map((c) => row(c))}
            {suggested.map((c) => {
              const n = c.productCount ?? 0;
              return row(c, `${n} product${n === 1 ? '' : 's'} — tap ☆ to keep it here`);
            })}
          </ul>
          <h3 className="inv-heading">All categories</h3>
        </>
      ) : null}
      {all.isLoading ? (
        <Spinner />
      ) : matches.length === 0 ? (
        <p className="tw-choice-none">No category matches</p>
      ) : (
        <ul className="inv-category-list">{matches.map((c) => row(c))}</ul>
      )}
      {!searching ? (
        <button
          type="button"
          className="inv-category-other"
          onClick={() => onChoose(OTHER_CATEGORY)}
        >
          <span>{OTHER_CATEGORY}</span>
          <small>Not on the list — an admin files it when they review the product</small>
        </button>
      ) : null}
    </Sheet>
  );
}
