import { useQuery } from '@tanstack/react-query';
import type { ListEnvelope } from '../../core/api/api-client';
import { useApiClient } from '../../core/api/api-context';
import { cachedGet, cachedList, useMutate } from '../../core/api/query';
import type { Amount } from '../../core/formats/money';
import { useSession } from '../../core/session/session-context';
import { kioskKeys } from '../kiosk-api';
import { mirrorScope, useOfflineMirror } from '../offline-mirror';
import { WARMED_MIRRORS } from '../warm-mirrors';
import type { AdjustKind, OptionType, VariantBodyLine, VariantLike } from './inventory-rules';

export interface LocalVariant extends VariantLike {
  id: string;
  status: string;
  options: Array<{ typeId: string; valueId: string; value: string }>;
  priceDelta?: Amount;
  price?: Amount;
  stock?: number;
  sku?: string | null;
  barcode?: string | null;
  imageUrl?: string | null;
}

export interface LocalProduct {
  id: string;
  name: string;
  category?: string | null;
  description?: string | null;
  price: Amount;
  customerPrice?: Amount;
  catalogProductId?: string | null;
  imageUrl?: string | null;
  images?: string[] | null;
  tags?: string[] | null;
  stock?: number | null;
  reservedUnits?: number | null;
  status?: string | null;
  weightKg?: number | null;
  moq?: number | null;
  lowStockFloor?: number | null;
  installmentsEnabled?: boolean | null;
  installmentMinFirstPercent?: number | null;
  installmentDays?: number | null;
  variants?: LocalVariant[] | null;
}

export interface PromoBatch {
  id: string;
  product?: { name?: string | null; pointsPerUnit?: number | null } | null;
  campaign?: { name?: string | null } | null;
  unitsRemaining?: number | null;
  unitsTotal?: number | null;
}

export interface CatalogueItem {
  id: string;
  name: string;
  category?: string | null;
  suggestedPrice?: Amount;
  imageUrl?: string | null;
  weightKg?: number | null;
  exclusive?: boolean;
  inLocal?: boolean;
}

export interface Category {
  id: string;
  name: string;
}

export interface CategoryPins {
  pinned?: Category[] | null;
  suggested?: Array<Category & { productCount?: number | null }> | null;
}

export interface AddOn {
  id: string;
  name?: string | null;
  price?: Amount;
  listPrice?: Amount;
  saving?: Amount;
  available?: boolean;
  stock?: number | null;
}

export interface AddOnCandidate {
  id: string;
  name: string;
  price?: Amount;
}

/** The first page the lists and their offline mirrors read. */
export const FIRST_PAGE = { page: 1, limit: 100 };

export const inventoryKeys = {
  all: kioskKeys.inventory,
  local: ['kiosk', 'inventory', 'local'] as const,
  activated: ['kiosk', 'inventory', 'activated'] as const,
  variants: (id: string) => ['kiosk', 'inventory', 'variants', id] as const,
  catalog: ['kiosk', 'catalog'] as const,
  catalogSearch: (search: string) => ['kiosk', 'catalog', search] as const,
  options: ['kiosk', 'options'] as const,
  pins: ['kiosk', 'category-pins'] as const,
  categories: ['product-categories'] as const,
  addOns: (id: string) => ['kiosk', 'add-ons', id] as const,
  candidates: (id: string, q: string) => ['kiosk', 'add-ons', id, 'candidates', q] as const,
};

/** Every inventory write also refreshes the till, so a change shows there at once. */
const SHELF_CHANGED = [inventoryKeys.all, kioskKeys.till] as const;

function productPath(id: string): string {
  return `/kiosk/inventory/local/${encodeURIComponent(id)}`;
}

/** The product list and the promo batches, each shown from its offline copy when offline. */
export function useShelves() {
  const api = useApiClient();
  const { profile } = useSession();
  const scope = mirrorScope(profile);
  const local = useQuery(
    cachedList<LocalProduct>(api, inventoryKeys.local, '/kiosk/inventory/local', FIRST_PAGE),
  );
  const activated = useQuery(
    cachedList<PromoBatch>(api, inventoryKeys.activated, '/kiosk/inventory/activated', FIRST_PAGE),
  );
  const localView = useOfflineMirror<ListEnvelope<LocalProduct>>(
    WARMED_MIRRORS.inventoryLocal,
    local,
    scope,
  );
  const activatedView = useOfflineMirror<ListEnvelope<PromoBatch>>(
    WARMED_MIRRORS.inventoryActivated,
    activated,
    scope,
  );
  return {
    local: localView,
    activated: activatedView,
    refetch: () => {
      void local.refetch();
      void activated.refetch();
    },
  };
}

export function useCatalogue(search: string, enabled: boolean) {
  const api = useApiClient();
  const text = search.trim();
  return useQuery({
    queryKey: inventoryKeys.catalogSearch(text),
    queryFn: () => api.get<CatalogueItem[]>('/kiosk/catalog', { search: text }),
    enabled,
  });
}

export function useCategories() {
  const api = useApiClient();
  return useQuery(cachedGet<Category[]>(api, inventoryKeys.categories, '/product-categories'));
}

export function useCategoryPins() {
  const api = useApiClient();
  return useQuery(
    cachedGet<CategoryPins>(api, inventoryKeys.pins, '/kiosk/product-categories/pins'),
  );
}

export function usePinCategory() {
  return useMutate(
    (api, { id, pin }: { id: string; pin: boolean }) => {
      const path = `/kiosk/product-categories/pins/${encodeURIComponent(id)}`;
      return pin ? api.put(path) : api.del(path);
    },
    [inventoryKeys.pins],
  );
}

export function useOptionTypes() {
  const api = useApiClient();
  return useQuery({
    queryKey: inventoryKeys.options,
    queryFn: async () => (await api.get<{ items?: OptionType[] }>('/kiosk/options')).items ?? [],
  });
}

export function useAddOption() {
  return useMutate(
    (api, body: { name: string; values: string[] }) => api.post<OptionType>('/kiosk/options', body),
    [inventoryKeys.options],
  );
}

export function useVariants(id: string) {
  const api = useApiClient();
  return useQuery({
    queryKey: inventoryKeys.variants(id),
    queryFn: async () =>
      (await api.get<{ items?: LocalVariant[] }>(`${productPath(id)}/variants`)).items ?? [],
  });
}

export function useSaveVariants(id: string) {
  return useMutate(
    (api, variants: VariantBodyLine[]) => api.post(`${productPath(id)}/variants`, { variants }),
    SHELF_CHANGED,
  );
}

export function useAddFromCatalogue() {
  return useMutate(
    (api, { id, ...body }: { id: string; price: number; stock: number; weightKg: number }) =>
      api.post<LocalProduct>(`/kiosk/catalog/${encodeURIComponent(id)}/add`, body),
    [...SHELF_CHANGED, inventoryKeys.catalog],
  );
}

export function useCreateProduct() {
  return useMutate(
    (api, body: Record<string, unknown>) => api.post<LocalProduct>('/kiosk/inventory/local', body),
    SHELF_CHANGED,
  );
}

export function usePatchProduct(id: string) {
  return useMutate(
    (api, body: Record<string, unknown>) => api.patch<LocalProduct>(productPath(id), body),
    SHELF_CHANGED,
  );
}

export function useAdjustStock(id: string) {
  return useMutate(
    (api, body: { qty: number; type: AdjustKind; variantId?: string }) =>
      api.post(`${productPath(id)}/adjust`, body),
    SHELF_CHANGED,
  );
}

export function useAddOns(id: string) {
  const api = useApiClient();
  return useQuery(cachedGet<AddOn[]>(api, inventoryKeys.addOns(id), `${productPath(id)}/add-ons`));
}

export function useAddOnCandidates(id: string, q: string, enabled: boolean) {
  const api = useApiClient();
  return useQuery({
    queryKey: inventoryKeys.candidates(id, q.trim()),
    queryFn: () =>
      api.get<AddOnCandidate[]>(`${productPath(id)}/add-ons/candidates`, { q: q.trim() }),
    enabled,
  });
}

export function useAddAddOn(id: string) {
  return useMutate(
    (api, body: { itemId: string; price?: number }) =>
      api.post<AddOn>(`${productPath(id)}/add-ons`, { itemKind: 'local_product', ...body }),
    [inventoryKeys.addOns(id)],
  );
}

export function useRemoveAddOn(id: string) {
  return useMutate(
    (api, addOnId: string) => api.del(`${productPath(id)}/add-ons/${encodeURIComponent(addOnId)}`),
    [inventoryKeys.addOns(id)],
  );
}
