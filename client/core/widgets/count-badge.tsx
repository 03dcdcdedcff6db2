import '../../assets/widgets.css';

/** A count as a badge shows it: nothing at zero, "9+" above nine. */
export function badgeText(count: number | null | undefined): string | null {
  if (!count || count <= 0) return null;
  return count > 9 ? '9+' : String(count);
}

/**
 * The red count badge of tabs, navigation entries and the bell. Drawn where it looks right; it
 * is read after the label (", 9+") wherever the badge is put.
 */
export function CountBadge({ count }: { count: number | null | undefined }) {
  const text = badgeText(count);
  if (text === null) return null;
  return (
    <span className="tw-badge" aria-hidden="true">
      {text}
    </span>
  );
}

/** The badge's text for assistive technology, placed right after the label. */
export function CountBadgeText({ count }: { count: number | null | undefined }) {
  const text = badgeText(count);
  if (text === null) return null;
  return <span className="tw-sr-only">{`, ${text}`}</span>;
}
