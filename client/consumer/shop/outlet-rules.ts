import type { ProductRecord } from './product-rules';

/** Why the outlet list is empty, by what the shopper asked for. */
export function emptyOutletsText(search: string, categoryName: string | null): string {
  if (search.trim()) {
    return `No ${categoryName ? `${categoryName.toLowerCase()} ` : ''}outlets match your search.`;
  }
  if (categoryName) {
    return `No ${categoryName.toLowerCase()} outlets with products near you — try All categories.`;
  }
  return 'No outlets with products found near you.';
}

const ratings = (count: number) => (count === 1 ? 'rating' : 'ratings');

/** "4.5 (2 ratings)": the average with one decimal and the count. */
export function ratingLine(average: number | null | undefined, count: number | null | undefined) {
  const n = count ?? 0;
  return `${(average ?? 0).toFixed(1)} (${n} ${ratings(n)})`;
}

/** The rating sheet's count: "2 ratings so far". */
export function ratingsSoFar(count: number | null | undefined): string {
  const n = count ?? 0;
  return `${n} ${ratings(n)} so far`;
}

/** The distinct product categories of an outlet, sorted. */
export function productCategories(products: readonly ProductRecord[]): string[] {
  const seen = new Set<string>();
  for (const p of products) if (p.category) seen.add(p.category);
  return [...seen].sort((a, b) => a.localeCompare(b));
}

/** Products whose "{name} {category}" holds the search (any case), in the chosen category. */
export function filterOutletProducts(
  products: readonly ProductRecord[],
  search: string,
  category: string,
): ProductRecord[] {
  const needle = search.trim().toLowerCase();
  return products.filter(
    (p) =>
      (!category || p.category === category) &&
      (!needle || `${p.name} ${p.category ?? ''}`.toLowerCase().includes(needle)),
  );
}
