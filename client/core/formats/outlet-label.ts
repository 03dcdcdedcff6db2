import { useQuery } from '@tanstack/react-query';
import type { ApiClient } from '../api/api-client';
import { useApiClient } from '../api/api-context';
import { cachedGet } from '../api/query';

export interface OutletCategory {
  id: string | number;
  code: string;
  name: string;
  icon: string;
}

/** Stands in for a missing category or one without a name. */
export const DEFAULT_OUTLET_CATEGORY: OutletCategory = {
  id: '',
  code: 'outlet',
  name: 'Outlet',
  icon: '🏪',
};

export const outletCategoryKeys = { all: ['outlet-categories'] as const };

export function outletCategoriesQuery(api: ApiClient) {
  return {
    ...cachedGet<unknown>(api, outletCategoryKeys.all, '/outlet-categories'),
    select: (answer: unknown): OutletCategory[] =>
      Array.isArray(answer) ? (answer as OutletCategory[]) : [],
  };
}

/** The outlet categories; an empty list until they arrive, or when the answer is not a list. */
export function useOutletCategories(): OutletCategory[] {
  const api = useApiClient();
  return useQuery(outletCategoriesQuery(api)).data ?? [];
}

/** An outlet's category: the record it carries, or the one its id or code names in `categories`. */
export function outletCategoryOf(
  category: OutletCategory | string | number | null | undefined,
  categories: readonly OutletCategory[] = [],
): OutletCategory {
  const record =
    category !== null && typeof category === 'object'
      ? category
      : categories.find(
          (c) =>
            category !== undefined &&
            category !== null &&
            (c.id === category || c.code === category),
        );
  if (!record?.name) return DEFAULT_OUTLET_CATEGORY;
  return { ...record, icon: record.icon || DEFAULT_OUTLET_CATEGORY.icon };
}

export interface LabelledOutlet {
  name?: string | null;
  outletCategory?: OutletCategory | string | number | null;
}

/** "🛒 Amina's Duka · Grocery"; pass `icon: false` to leave the icon out. */
export function outletLabel(
  outlet: LabelledOutlet | null | undefined,
  { categories = [], icon = true }: { categories?: readonly OutletCategory[]; icon?: boolean } = {},
): string {
  const category = outletCategoryOf(outlet?.outletCategory, categories);
  const text = `${outlet?.name || 'Outlet'} · ${category.name}`;
  return icon ? `${category.icon} ${text}` : text;
}
