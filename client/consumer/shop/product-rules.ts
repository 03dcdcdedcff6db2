import { toAmount } from '../../core/formats/money';
import type { AddOnOf, CartLine, LineSource, PointsOffer } from '../cart/cart-rules';

export interface VariantOption {
  typeId: string;
  type: string;
  valueId: string;
  value: string;
}

export interface Variant {
  id: string;
  price: number;
  imageUrl: string | null;
  inStock: boolean;
  maxQty: number | null;
  belowMoq: boolean;
  options: VariantOption[];
}

/** A product as the product sheet and the cart take it, from any product payload. */
export interface ProductRecord {
  id: string;
  source: LineSource;
  name: string;
  description: string | null;
  price: number;
  imageUrl: string | null;
  images: string[];
  pointsPerUnit: number;
  inStock: boolean;
  maxQty: number | null;
  belowMoq: boolean;
  category: string | null;
  kioskId: string | null;
  kioskName: string | null;
  outletCategory: string | null;
  isControlled: boolean;
  buyerRequirementIds: string[];
  isBulk: boolean;
  isInternational: boolean;
  intlCountryName: string | null;
  intlCompanyId: string | null;
  intlFeePerUnit: number;
  cause: { id: string; name: string } | null;
  causeAmountPerUnit: number;
  moq: number | null;
  installmentsEnabled: boolean;
  installmentMinFirstPercent: number | null;
  installmentDays: number | null;
  pointsOffer: PointsOffer | null;
  variants: Variant[];
}

type Payload = Record<string, unknown>;

const str = (v: unknown): string | null =>
  typeof v === 'string' ? v : typeof v === 'number' ? String(v) : null;
const num = (v: unknown): number | null => {
  if (v === null || v === undefined || v === '') return null;
  const n = toAmount(v as number | string);
  return Number.isFinite(n) ? n : null;
};
const obj = (v: unknown): Payload | null =>
  typeof v === 'object' && v !== null && !Array.isArray(v) ? (v as Payload) : null;
const list = (v: unknown): unknown[] => (Array.isArray(v) ? v : []);

function variantOf(raw: unknown): Variant | null {
  const v = obj(raw);
  const id = v && str(v.id);
  if (!v || !id) return null;
  return {
    id,
    price: num(v.price) ?? 0,
    imageUrl: str(v.imageUrl),
    inStock: v.inStock !== false,
    maxQty: num(v.maxQty),
    belowMoq: v.belowMoq === true,
    options: list(v.options).flatMap((o) => {
      const option = obj(o);
      const value = option && str(option.value);
      if (!option || value === null) return [];
      return [
        {
          typeId: str(option.typeId) ?? str(option.type) ?? 'option',
          type: str(option.type) ?? 'Option',
          valueId: str(option.valueId) ?? value,
          value,
        },
      ];
    }),
  };
}

/** Builds the record from a product payload of any of the platform's product reads. */
export function toProductRecord(payload: Payload, source: LineSource): ProductRecord {
  const category = obj(payload.category);
  const kiosk = obj(payload.kiosk);
  const cause = obj(payload.cause);
  const pointsOffer = obj(payload.pointsOffer);
  const intlCountry = obj(payload.intlCountry);
  const points = pointsOffer ? num(pointsOffer.points) : null;
  return {
    id: str(payload.id) ?? '',
    source,
    name: str(payload.name) ?? '',
    description: str(payload.description),
    price: num(payload.price) ?? 0,
    imageUrl: str(payload.imageUrl),
    images: list(payload.images).flatMap((i) => (typeof i === 'string' ? [i] : [])),
    pointsPerUnit: num(payload.pointsPerUnit) ?? 0,
    inStock: payload.inStock !== false,
    maxQty: num(payload.maxQty),
    belowMoq: payload.belowMoq === true,
    category: typeof payload.category === 'string' ? payload.category : str(category?.name),
    kioskId: str(payload.kioskId) ?? str(kiosk?.id),
    kioskName: str(kiosk?.name) ?? str(payload.kioskName),
    outletCategory: str(payload.outletCategory),
    isControlled: payload.isControlled === true,
    buyerRequirementIds: list(payload.buyerRequirementIds).flatMap((i) =>
      typeof i === 'string' ? [i] : [],
    ),
    isBulk: payload.isBulk === true,
    isInternational: payload.isInternational === true,
    intlCountryName: str(intlCountry?.name),
    intlCompanyId: str(payload.intlLogisticsCompanyId),
    intlFeePerUnit: num(payload.intlDeliveryFee) ?? 0,
    cause: cause && str(cause.id) ? { id: str(cause.id)!, name: str(cause.name) ?? '' } : null,
    causeAmountPerUnit: num(payload.causeAmount) ?? 0,
    moq: num(payload.moq),
    installmentsEnabled: payload.installmentsEnabled === true,
    installmentMinFirstPercent: num(payload.installmentMinFirstPercent),
    installmentDays: num(payload.installmentDays),
    pointsOffer: points ? { points, expiresAt: str(pointsOffer!.expiresAt) } : null,
    variants: list(payload.variants).flatMap((v) => {
      const variant = variantOf(v);
      return variant ? [variant] : [];
    }),
  };
}

export interface OptionGroup {
  typeId: string;
  type: string;
  values: string[];
}

/** Option groups of all variants by type, in first-seen order, each with its distinct values. */
export function optionGroups(variants: readonly Variant[]): OptionGroup[] {
  const groups: OptionGroup[] = [];
  for (const variant of variants) {
    for (const option of variant.options) {
      let group = groups.find((g) => g.typeId === option.typeId);
      if (!group) {
        group = { typeId: option.typeId, type: option.type, values: [] };
        groups.push(group);
      }
      if (!group.values.includes(option.value)) group.values.push(option.value);
    }
  }
  return groups;
}

/** The shopper's choice: a type to a value. */
export type Choice = Readonly<Record<string, string>>;

/** Tapping the chosen value again clears that type. */
export function toggleChoice(choice: Choice, typeId: string, value: string): Choice {
  const next = { ...choice };
  if (next[typeId] === value) delete next[typeId];
  else next[typeId] = value;
  return next;
}

const valueOf = (variant: Variant, typeId: string) =>
  variant.options.find((o) => o.typeId === typeId)?.value;

function compatible(variant: Variant, choice: Choice, except?: string): boolean {
  return Object.entries(choice).every(
    ([typeId, value]) => typeId === except || valueOf(variant, typeId) === value,
  );
}

export type ValueState = 'chosen' | 'chosen-unavailable' | 'available' | 'unavailable';

/** Available: some in-stock variant carries the value and agrees with every other chosen type. */
export function valueState(
  variants: readonly Variant[],
  choice: Choice,
  typeId: string,
  value: string,
): ValueState {
  const available = variants.some(
    (v) => v.inStock && valueOf(v, typeId) === value && compatible(v, choice, typeId),
  );
  if (choice[typeId] === value) return available ? 'chosen' : 'chosen-unavailable';
  return available ? 'available' : 'unavailable';
}

/** The variant matching every group, once every group has a choice. */
export function exactVariant(
  variants: readonly Variant[],
  groups: readonly OptionGroup[],
  choice: Choice,
): Variant | null {
  if (groups.length === 0 || groups.some((g) => choice[g.typeId] === undefined)) return null;
  return variants.find((v) => compatible(v, choice)) ?? null;
}

/** The exact variant, else the first in-stock compatible one, else the first compatible one. */
export function previewVariant(
  variants: readonly Variant[],
  groups: readonly OptionGroup[],
  choice: Choice,
): Variant | null {
  const exact = exactVariant(variants, groups, choice);
  if (exact) return exact;
  if (Object.keys(choice).length === 0) return null;
  const fits = variants.filter((v) => compatible(v, choice));
  return fits.find((v) => v.inStock) ?? fits[0] ?? null;
}

/** The pictures: the preview variant's, the product's and its list, distinct and non-empty. */
export function productPictures(product: ProductRecord, preview: Variant | null): string[] {
  const all = [preview?.imageUrl, product.imageUrl, ...product.images];
  return [...new Set(all.filter((u): u is string => typeof u === 'string' && u.trim() !== ''))];
}

export const variantLabel = (variant: Variant) => variant.options.map((o) => o.value).join(' / ');

export function lineKeyOf(product: Pick<ProductRecord, 'id'>, variant: Variant | null): string {
  return variant ? `${product.id}::${variant.id}` : product.id;
}

/** The add button: disabled with a reason, or the text that adds. */
export function addButton(
  product: ProductRecord,
  groups: readonly OptionGroup[],
  choice: Choice,
  exact: Variant | null,
): { disabled: boolean; text: string } {
  const missing = groups.filter((g) => choice[g.typeId] === undefined);
  if (groups.length > 0 && missing.length > 0) {
    return {
      disabled: true,
      text: `Choose ${missing.map((g) => g.type.toLowerCase()).join(' and ')}`,
    };
  }
  const target = exact ?? product;
  if (!target.inStock || (groups.length > 0 && !exact))
    return { disabled: true, text: 'Out of stock' };
  const moq = product.moq ?? 0;
  if (target.belowMoq) return { disabled: true, text: `Fewer left than the ${moq}-unit minimum` };
  return { disabled: false, text: moq > 1 ? `Add ${moq} to cart` : 'Add to cart' };
}

export type NewLine = Omit<CartLine, 'qty'>;

/**
 * The cart line of a product (or one variant of it), with the minimum, the instalment terms and
 * the outlet: the same whether it is added from a list or from the product sheet.
 */
export function productLine(product: ProductRecord, variant: Variant | null): NewLine {
  return {
    id: product.id,
    source: product.source,
    ...(variant ? { variantId: variant.id, variantLabel: variantLabel(variant) } : {}),
    name: product.name,
    price: variant ? variant.price : product.price,
    imageUrl: variant?.imageUrl || product.imageUrl,
    moq: product.moq,
    buyerRequirementIds: product.buyerRequirementIds,
    installmentsEnabled: product.installmentsEnabled,
    installmentMinFirstPercent: product.installmentMinFirstPercent ?? 30,
    installmentDays: product.installmentDays ?? 30,
    pointsOffer: product.pointsOffer,
    ...(product.kioskId
      ? {
          kioskId: product.kioskId,
          kioskName: product.kioskName ?? '',
          outletCategory: product.outletCategory,
        }
      : {}),
    ...(product.isInternational && product.intlCompanyId
      ? { intlCompanyId: product.intlCompanyId, intlFeePerUnit: product.intlFeePerUnit }
      : {}),
  };
}

export interface AddOnOffer {
  id: string;
  itemId: string;
  itemKind: string;
  name: string;
  price: number;
  listPrice: number | null;
  saving: number;
  moq: number | null;
  note: string | null;
  imageUrl: string | null;
  kioskId: string | null;
  kioskName: string | null;
  outletCategory: string | null;
  buyerRequirementIds: string[];
  installmentsEnabled: boolean;
  installmentMinFirstPercent: number | null;
  installmentDays: number | null;
}

export function toAddOnOffer(raw: Payload): AddOnOffer {
  return {
    id: str(raw.id) ?? str(raw.itemId) ?? '',
    itemId: str(raw.itemId) ?? '',
    itemKind: str(raw.itemKind) ?? 'hq_product',
    name: str(raw.name) ?? '',
    price: num(raw.price) ?? 0,
    listPrice: num(raw.listPrice),
    saving: num(raw.saving) ?? 0,
    moq: num(raw.moq),
    note: str(raw.note),
    imageUrl: str(raw.imageUrl),
    kioskId: str(raw.kioskId),
    kioskName: str(raw.kioskName),
    outletCategory: str(raw.outletCategory),
    buyerRequirementIds: list(raw.buyerRequirementIds).flatMap((i) =>
      typeof i === 'string' ? [i] : [],
    ),
    installmentsEnabled: raw.installmentsEnabled === true,
    installmentMinFirstPercent: num(raw.installmentMinFirstPercent),
    installmentDays: num(raw.installmentDays),
  };
}

const unitsOf = (offer: Pick<AddOnOffer, 'moq'>) => Math.max(1, offer.moq ?? 1);

/** What the chosen add-ons cost together and save: each at price × max(1, moq). */
export function addOnTotals(offers: readonly AddOnOffer[]): {
  n: number;
  sum: number;
  saving: number;
} {
  return {
    n: offers.length,
    sum: offers.reduce((s, o) => s + o.price * unitsOf(o), 0),
    saving: offers.reduce((s, o) => s + Math.max(0, o.saving) * unitsOf(o), 0),
  };
}

/** The line of an add-on bought with its parent, at max(1, moq) units. */
export function addOnLine(offer: AddOnOffer, parent: AddOnOf): { line: NewLine; qty: number } {
  return {
    qty: unitsOf(offer),
    line: {
      id: offer.itemId,
      source: offer.itemKind === 'hq_product' ? 'hq' : 'local',
      name: offer.name,
      price: offer.price,
      listPrice: offer.listPrice,
      addOnOf: parent,
      imageUrl: offer.imageUrl,
      moq: offer.moq,
      buyerRequirementIds: offer.buyerRequirementIds,
      installmentsEnabled: offer.installmentsEnabled,
      installmentMinFirstPercent: offer.installmentMinFirstPercent ?? 30,
      installmentDays: offer.installmentDays ?? 30,
      ...(offer.kioskId
        ? {
            kioskId: offer.kioskId,
            kioskName: offer.kioskName ?? '',
            outletCategory: offer.outletCategory,
          }
        : {}),
    },
  };
}
