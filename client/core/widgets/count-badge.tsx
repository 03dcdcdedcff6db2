import '../../assets/widgets.css';

/** A count as a badge shows it: nothing at zero, "9+" above nine. */
export function badgeText(count: number | null | undefined): string | null {
  if (!count || count <= 0) return null;
  return count > 9 ? '9+' : String(count);
}

/**
 * The red count badge of tabs, navigation entries and the bell. Assistive technology reads the
 * count from the button's name (see `countedName`), so the badge comes after the label in the
 * page (a tile that draws it above the label reorders it with CSS): a speech-input user who says
 * what they see, "Orders 3", must match the name. The space before it keeps the count a word of
 * its own in that visible text; between flex items it takes no room.
 */
export function CountBadge({ count }: { count: number | null | undefined }) {
  const text = badgeText(count);
  if (text === null) return null;
  return (
    <>
      {' '}
      <span className="tw-badge" aria-hidden="true">
        {text}
      </span>
    </>
  );
}

/**
 * A label with its count as one accessible name ("Orders, 3"), starting with the visible label.
 * Browsers read a visually hidden count beside the label as a separate word ("Orders , 3"), so
 * buttons carry the name whole.
 */
export function countedName(label: string, count: number | null | undefined): string {
  const text = badgeText(count);
  return text === null ? label : `${label}, ${text}`;
}
