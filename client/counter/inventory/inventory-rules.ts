// The inventory's pure rules: tags, variant signatures and combinations, the bodies the
// sheets send, category search and the adjustment sign.

export const MAX_TAGS = 12;
export const MAX_TAG_LENGTH = 32;

/** Trimmed, lower case, runs of white space made one blank, cut to 32 characters. */
export function normaliseTag(text: string): string {
  return text.trim().toLowerCase().replace(/\s+/g, ' ').slice(0, MAX_TAG_LENGTH);
}

/** The tags with `text` added, or the same list when it may not be added. */
export function addTag(tags: readonly string[], text: string): string[] {
  const tag = normaliseTag(text);
  if (!tag || !/[a-z0-9]/.test(tag) || tags.includes(tag) || tags.length >= MAX_TAGS) {
    return [...tags];
  }
  return [...tags, tag];
}

/**
 * Typing or pasting text with commas adds every part before the last comma and keeps the rest
 * in the field.
 */
export function takeTypedTags(
  tags: readonly string[],
  typed: string,
): { tags: string[]; rest: string } {
  const last = typed.lastIndexOf(',');
  if (last < 0) return { tags: [...tags], rest: typed };
  let next = [...tags];
  for (const part of typed.slice(0, last).split(',')) next = addTag(next, part);
  return { tags: next, rest: typed.slice(last + 1) };
}

export function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((item, i) => item === b[i]);
}

export interface OptionPair {
  typeId: string;
  valueId: string;
}

/** The pairs sorted by type id (text order), "type:value" joined by "|". */
export function variantSignature(options: readonly OptionPair[]): string {
  return [...options]
    .sort((a, b) => (a.typeId < b.typeId ? -1 : a.typeId > b.typeId ? 1 : 0))
    .map((o) => `${o.typeId}:${o.valueId}`)
    .join('|');
}

export interface OptionType {
  id: string;
  name: string;
  values: Array<{ id: string; name: string }>;
}

export interface Combination {
  options: Array<OptionPair & { value: string }>;
  signature: string;
  label: string;
}

/**
 * Every combination of the ticked values, in the shop's type order, over the types with at
 * least one value ticked; with nothing ticked, one empty combination.
 */
export function combinations(
  types: readonly OptionType[],
  ticked: ReadonlySet<string>,
): Combination[] {
  let rows: Array<Combination['options']> = [[]];
  for (const type of types) {
    const values = type.values.filter((v) => ticked.has(`${type.id}:${v.id}`));
    if (values.length === 0) continue;
    rows = rows.flatMap((row) =>
      values.map((v) => [...row, { typeId: type.id, valueId: v.id, value: v.name }]),
    );
  }
  return rows.map((options) => ({
    options,
    signature: variantSignature(options),
    label: options.map((o) => o.value).join(' / '),
  }));
}

export interface VariantLike {
  id: string;
  status?: string | null;
  options?: Array<OptionPair & { value?: string | null }> | null;
  priceDelta?: number | string | null;
  stock?: number | string | null;
  barcode?: string | null;
  imageUrl?: string | null;
}

/** Active lines that carry options: the ones the summary and the editor list. */
export function optionVariants<V extends VariantLike>(
  variants: readonly V[] | null | undefined,
): V[] {
  return (variants ?? []).filter((v) => v.status === 'active' && (v.options?.length ?? 0) > 0);
}

export function variantLabel(v: VariantLike): string {
  return (v.options ?? []).map((o) => o.value ?? '').join(' / ');
}

/** What a row of the editor holds for one combination. */
export interface CombinationInput {
  priceDelta: string;
  openingStock: string;
  barcode: string;
  imageUrl: string | null;
}

export interface VariantBodyLine {
  id?: string;
  options: OptionPair[];
  priceDelta: number;
  imageUrl?: string;
  barcode?: string;
  openingStock?: number;
}

function numberOr(text: string, fallback: number): number {
  const n = Number(text.trim());
  return text.trim() !== '' && Number.isFinite(n) ? n : fallback;
}

/** The `variants` body: one line per combination, existing ones by their id. */
export function variantsBody(
  combos: readonly Combination[],
  existing: readonly VariantLike[],
  inputs: Readonly<Record<string, CombinationInput | undefined>>,
): VariantBodyLine[] {
  const bySignature = new Map(
    existing
      .filter((v) => v.status === 'active')
      .map((v) => [variantSignature(v.options ?? []), v] as const),
  );
  return combos.map((combo) => {
    const input = inputs[combo.signature];
    const match = bySignature.get(combo.signature);
    const line: VariantBodyLine = {
      options: combo.options.map(({ typeId, valueId }) => ({ typeId, valueId })),
      priceDelta: numberOr(input?.priceDelta ?? '', 0),
    };
    if (match) line.id = match.id;
    if (input?.imageUrl) line.imageUrl = input.imageUrl;
    const barcode = input?.barcode.trim() ?? '';
    if (barcode) line.barcode = barcode;
    if (!match) line.openingStock = numberOr(input?.openingStock ?? '', 0);
    return line;
  });
}

/** Active option lines whose signature is not among the combinations: they go off sale. */
export function retiredBy<V extends VariantLike>(
  combos: readonly Combination[],
  existing: readonly V[],
): V[] {
  const kept = new Set(combos.map((c) => c.signature));
  return optionVariants(existing).filter((v) => !kept.has(variantSignature(v.options ?? [])));
}

export type AdjustKind = 'restock' | 'damage' | 'manual_correction';

/** The signed quantity sent; null when the typed text is 0 or not a number. */
export function adjustQty(kind: AdjustKind, typed: string): number | null {
  const n = Number(typed.trim());
  if (typed.trim() === '' || !Number.isFinite(n) || n === 0) return null;
  if (kind === 'restock') return Math.abs(n);
  if (kind === 'damage') return -Math.abs(n);
  return n;
}

/** Form text as a number; null when empty or not a number. */
export function numberOf(text: string): number | null {
  if (text.trim() === '') return null;
  const n = Number(text.trim());
  return Number.isFinite(n) ? n : null;
}

/** A typed percentage or count: the number, or 30 when empty or 0. */
export function orThirty(text: string): number {
  const n = numberOf(text);
  return n === null || n === 0 ? 30 : n;
}

export interface NewProductForm {
  name: string;
  category: string;
  photos: string[];
  tags: string[];
  description: string;
  price: string;
  stock: string;
  weightKg: string;
  isControlled: boolean;
  buyerRequirementIds: string[];
  isBulk: boolean;
  moq: string;
  installmentsEnabled: boolean;
  installmentMinFirstPercent: string;
  installmentDays: string;
}

export function emptyProductForm(): NewProductForm {
  return {
    name: '',
    category: '',
    photos: [],
    tags: [],
    description: '',
    price: '',
    stock: '',
    weightKg: '1',
    isControlled: false,
    buyerRequirementIds: [],
    isBulk: false,
    moq: '',
    installmentsEnabled: false,
    installmentMinFirstPercent: '30',
    installmentDays: '30',
  };
}

/** Name and category filled, a price above 0, a stock of 0 or more and a weight above 0. */
export function canCreateProduct(form: NewProductForm): boolean {
  const price = numberOf(form.price);
  const stock = numberOf(form.stock);
  const weight = numberOf(form.weightKg);
  return (
    form.name.trim() !== '' &&
    form.category.trim() !== '' &&
    price !== null &&
    price > 0 &&
    stock !== null &&
    stock >= 0 &&
    weight !== null &&
    weight > 0
  );
}

export function createProductBody(form: NewProductForm): Record<string, unknown> {
  const moq = numberOf(form.moq);
  const body: Record<string, unknown> = {
    name: form.name.trim(),
    category: form.category,
  };
  if (form.description.trim()) body.description = form.description.trim();
  if (form.photos[0]) body.imageUrl = form.photos[0];
  Object.assign(body, {
    images: form.photos.slice(1),
    tags: form.tags,
    price: numberOf(form.price),
    stock: numberOf(form.stock),
    weightKg: numberOf(form.weightKg),
    isControlled: form.isControlled,
    buyerRequirementIds: form.isControlled ? form.buyerRequirementIds : [],
    isBulk: form.isBulk,
    moq: moq !== null && moq > 0 ? moq : null,
    installmentsEnabled: form.installmentsEnabled,
    installmentMinFirstPercent: orThirty(form.installmentMinFirstPercent),
    installmentDays: orThirty(form.installmentDays),
  });
  return body;
}

/** A price above 0, a filled opening stock of 0 or more, a weight above 0. */
export function canAddFromCatalogue(price: string, stock: string, weight: string): boolean {
  const p = numberOf(price);
  const s = numberOf(stock);
  const w = numberOf(weight);
  return p !== null && p > 0 && s !== null && s >= 0 && w !== null && w > 0;
}

/** A category matches when its name holds every typed word, ignoring case. */
export function categoryMatches(name: string, search: string): boolean {
  const words = search.toLowerCase().split(/\s+/).filter(Boolean);
  const text = name.toLowerCase();
  return words.every((w) => text.includes(w));
}

/** Products mode search: name and category together, ignoring case. */
export function productMatches(
  product: { name?: string | null; category?: string | null },
  search: string,
): boolean {
  const needle = search.trim().toLowerCase();
  if (!needle) return true;
  return `${product.name ?? ''} ${product.category ?? ''}`.toLowerCase().includes(needle);
}

export function plural(n: number, word: string): string {
  return `${n} ${word}${n === 1 ? '' : 's'}`;
}

export interface SellingTermsForm {
  moq: string;
  lowStockFloor: string;
  installmentsEnabled: boolean;
  installmentMinFirstPercent: string;
  installmentDays: string;
}

export function termsBody(form: SellingTermsForm): Record<string, unknown> {
  const moq = numberOf(form.moq);
  return {
    moq: moq !== null && moq > 0 ? moq : null,
    lowStockFloor: numberOf(form.lowStockFloor),
    installmentsEnabled: form.installmentsEnabled,
    installmentMinFirstPercent: orThirty(form.installmentMinFirstPercent),
    installmentDays: orThirty(form.installmentDays),
  };
}

export function sameTerms(a: SellingTermsForm, b: SellingTermsForm): boolean {
  return JSON.stringify(termsBody(a)) === JSON.stringify(termsBody(b));
}
