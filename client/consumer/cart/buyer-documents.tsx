import { useRef, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import {
  checkoutUploads,
  resolveRequirements,
  useBuyerRequirements,
  type BuyerRequirement,
} from '../../core/identity/buyer-requirements';
import {
  IDENTITY_LONGEST_SIDE,
  pictureErrorText,
  shrinkPicture,
} from '../../core/identity/picture-shrink';
import { TextInput } from '../../core/widgets/text-input';
import { Field } from '../../core/widgets/field';
import type { OutletGroup } from './cart-rules';
import { CHECKOUT_FAILED } from './checkout-placing';
import './cart.css';

export const MAX_DOCUMENTS = 4;

export interface DocumentNeed {
  kioskId: string;
  outlet: string;
  requirements: BuyerRequirement[];
  items: string[];
}

/** Per outlet, the checkout documents its lines need (without repeats) and the lines needing them. */
export function documentNeeds(
  outlets: readonly OutletGroup[],
  catalogue: readonly BuyerRequirement[] | undefined,
): DocumentNeed[] {
  const needs: DocumentNeed[] = [];
  for (const group of outlets) {
    const requirements = new Map<string, BuyerRequirement>();
    const items: string[] = [];
    for (const line of group.lines) {
      const uploads = checkoutUploads(resolveRequirements(catalogue, line.buyerRequirementIds));
      if (uploads.length === 0) continue;
      items.push(line.name);
      for (const r of uploads) requirements.set(r.id, r);
    }
    if (requirements.size > 0) {
      needs.push({
        kioskId: group.kioskId,
        outlet: group.name || 'the shop',
        requirements: [...requirements.values()],
        items,
      });
    }
  }
  return needs;
}

export function useDocumentNeeds(outlets: readonly OutletGroup[]): DocumentNeed[] {
  const catalogue = useBuyerRequirements().data;
  return documentNeeds(outlets, Array.isArray(catalogue) ? catalogue : []);
}

function OutletDocuments({
  need,
  urls,
  onChange,
}: {
  need: DocumentNeed;
  urls: string[];
  onChange: (urls: string[]) => void;
}) {
  const api = useApiClient();
  const input = useRef<HTMLInputElement>(null);
  const [progress, setProgress] = useState<number | null | undefined>(undefined);
  const [error, setError] = useState('');
  const latest = useRef(urls);
  latest.current = urls;

  async function upload(file: File) {
    setError('');
    setProgress(null);
    try {
      const ready = await shrinkPicture(file, IDENTITY_LONGEST_SIDE);
      const answer = await api.upload<{ url: string }>(
        '/media',
        ready,
        {},
        {},
        {
          onProgress: (fraction) => setProgress(fraction),
        },
      );
      onChange([...latest.current, answer.url].slice(0, MAX_DOCUMENTS));
    } catch (failure) {
      setError(pictureErrorText(failure, CHECKOUT_FAILED));
    } finally {
      setProgress(undefined);
    }
  }

  const names = need.requirements.map((r) => r.name.toLowerCase()).join(', ');
  return (
    <div>
      <p>
        For {need.outlet} — {need.items.join(', ')} ({names})
      </p>
      <div className="checkout-docs">
        {urls.map((url) => (
          <span key={url} className="checkout-doc">
            <img src={url} alt={`Document for ${need.outlet}`} />
            <button
              type="button"
              aria-label="Remove this document"
              onClick={() => onChange(urls.filter((u) => u !== url))}
            >
              ×
            </button>
          </span>
        ))}
        {urls.length < MAX_DOCUMENTS ? (
          <button
            type="button"
            className="checkout-doc"
            aria-label={`Add a document for ${need.outlet}`}
            disabled={progress !== undefined}
            onClick={() => input.current?.click()}
          >
            {progress === undefined
              ? '+'
              : progress === null
                ? '…'
                : `${Math.round(progress * 100)}%`}
          </button>
        ) : null}
        <input
          ref={input}
          type="file"
          accept="image/*"
          hidden
          onChange={(e) => {
            const file = e.target.files?.[0];
            e.target.value = '';
            if (file) void upload(file);
          }}
        />
      </div>
      {error ? (
        <p className="tw-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}

export function BuyerDocuments({
  needs,
  documents,
  onChange,
  note,
  onNote,
}: {
  needs: DocumentNeed[];
  documents: Record<string, string[]>;
  onChange: (kioskId: string, urls: string[]) => void;
  note: string;
  onNote: (note: string) => void;
}) {
  const names = [
    ...new Set(needs.flatMap((n) => n.requirements.map((r) => r.name.toLowerCase()))),
  ].join(' and ');
  return (
    <section className="checkout-section checkout-box" aria-label="Buyer documents">
      <h3>{names} needed</h3>
      <p className="tw-small">
        Some of what you are buying can only be sold against your {names}. Photograph it and we will
        send it to the shop in your chat with them — someone qualified there checks it before your
        order is prepared.
      </p>
      {needs.map((need) => (
        <OutletDocuments
          key={need.kioskId}
          need={need}
          urls={documents[need.kioskId] ?? []}
          onChange={(urls) => onChange(need.kioskId, urls)}
        />
      ))}
      <Field label="Anything the person checking it should know (optional)">
        <TextInput
          value={note}
          placeholder="e.g. the prescription is for my mother, Grace"
          onChange={(e) => onNote(e.target.value)}
        />
      </Field>
    </section>
  );
}
