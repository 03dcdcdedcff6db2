import { useQuery } from '@tanstack/react-query';
import { useEffect, useState } from 'react';
import type { ApiClient } from '../../core/api/api-client';
import { useApiClient } from '../../core/api/api-context';
import { formatNumber } from '../../core/formats/money';
import {
  outletLabel,
  useOutletCategories,
  type OutletCategory,
} from '../../core/formats/outlet-label';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { SearchBox } from '../../core/widgets/search-box';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { chatApi, chatKeys, listOf, type DriveFile } from './chat-api';
import {
  eventShare,
  megabytes,
  payloadOfShare,
  stayShare,
  type ChatPayload,
  type ExperiencePayload,
  type ProductPayload,
} from './chat-rules';
import type { OutgoingFile } from './chat-send';

export const PICKER_DELAY_MS = 250;

/** The text after the typing stopped for 250 ms. */
function useSettled(text: string): string {
  const [settled, setSettled] = useState(text);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(text), PICKER_DELAY_MS);
    return () => clearTimeout(timer);
  }, [text]);
  return settled;
}

interface SuggestionRow {
  id: string;
  kind?: string;
  type?: string;
  label: string;
  imageUrl?: string | null;
  kioskId?: string | null;
  kioskName?: string | null;
  outletCategory?: OutletCategory | string | null;
  price?: number | string | null;
}

/** A product payload from a search suggestion; a catalogue product names Tawindo. */
export function productFromSuggestion(s: SuggestionRow): ProductPayload {
  const price = Number(s.price);
  const category = s.outletCategory;
  return {
    t: 'product',
    productId: String(s.id),
    name: s.label,
    price: Number.isFinite(price) ? price : 0,
    imageUrl: s.imageUrl ?? null,
    kioskId: s.kioskId ?? '',
    kioskName: s.kioskName || 'Tawindo',
    outletCategory:
      typeof category === 'object' && category !== null
        ? (category.code ?? null)
        : (category ?? null),
  };
}

async function productSuggestions(api: ApiClient, q: string): Promise<ProductPayload[]> {
  const answer = await api.get<{ suggestions?: SuggestionRow[] } | SuggestionRow[]>(
    '/search/suggest',
    { q },
  );
  const rows = Array.isArray(answer) ? answer : (answer?.suggestions ?? []);
  return rows
    .filter((s) => ['product', 'shop_item'].includes(s.type ?? s.kind ?? ''))
    .map(productFromSuggestion);
}

/** Experiences and stays, the first 10 of each; a failed list counts as none. */
export async function experienceChoices(api: ApiClient, q: string): Promise<ExperiencePayload[]> {
  const query = q ? { search: q } : undefined;
  const read = (path: string) =>
    api.get<unknown>(path, query).then(
      (v) => listOf<Record<string, unknown>>(v).slice(0, 10),
      () => [],
    );
  const [events, stays] = await Promise.all([read('/events'), read('/hotels')]);
  return [...events.map(eventShare), ...stays.map(stayShare)].map(
    (item) => payloadOfShare(item) as ExperiencePayload,
  );
}

type Picker = 'menu' | 'drive' | 'product' | 'experience';

/** "Attach a file": this computer, the drive, a product, or an experience or stay. */
export function AttachSheet({
  onClose,
  onUpload,
  onDriveFile,
  onPayload,
}: {
  onClose: () => void;
  onUpload: () => void;
  onDriveFile: (file: DriveFile, load: () => Promise<OutgoingFile>) => void;
  onPayload: (payload: ChatPayload) => void;
}) {
  const [picker, setPicker] = useState<Picker>('menu');
  const back = (
    <Button variant="ghost" onClick={() => setPicker('menu')}>
      Back
    </Button>
  );
  const pick = (payload: ChatPayload) => {
    onClose();
    onPayload(payload);
  };
  if (picker === 'drive') {
    return (
      <Sheet title="Choose from my Drive" onClose={onClose}>
        <DrivePicker
          onPick={(file, load) => {
            onClose();
            onDriveFile(file, load);
          }}
        />
        {back}
      </Sheet>
    );
  }
  if (picker === 'product') {
    return (
      <Sheet title="Share a product" onClose={onClose}>
        <ProductPicker onPick={pick} />
        {back}
      </Sheet>
    );
  }
  if (picker === 'experience') {
    return (
      <Sheet title="Share an experience or stay" onClose={onClose}>
        <ExperiencePicker onPick={pick} />
        {back}
      </Sheet>
    );
  }
  return (
    <Sheet title="Attach a file" onClose={onClose}>
      <div className="chat-attach-menu">
        <Button
          variant="ghost"
          onClick={() => {
            onClose();
            onUpload();
          }}
        >
          Upload from this device
        </Button>
        <Button variant="ghost" onClick={() => setPicker('drive')}>
          Choose from my Drive
        </Button>
        <Button variant="ghost" onClick={() => setPicker('product')}>
          Share a product
        </Button>
        <Button variant="ghost" onClick={() => setPicker('experience')}>
          Share an experience or stay
        </Button>
      </div>
    </Sheet>
  );
}

function DrivePicker({
  onPick,
}: {
  onPick: (file: DriveFile, load: () => Promise<OutgoingFile>) => void;
}) {
  const api = useApiClient();
  const drive = useQuery({ queryKey: chatKeys.drive, queryFn: () => chatApi.drive(api) });
  if (drive.isPending) return <Spinner />;
  const mine = drive.data?.mine ?? [];
  if (mine.length === 0) {
    return <EmptyText>Your Drive is empty — add files under Chats › Drive.</EmptyText>;
  }
  return (
    <ul className="chat-rows">
      {mine.map((f) => (
        <li key={f.id}>
          <button
            type="button"
            className="chat-row"
            onClick={() =>
              onPick(f, async () => {
                // Drive files are plain on the service; they are sealed like any other file.
                const blob = await chatApi.driveRaw(api, f.id);
                return {
                  bytes: new Uint8Array(await blob.arrayBuffer()),
                  name: f.name,
                  mime: f.mime || blob.type,
                };
              })
            }
          >
            <span className="chat-row-main">
              <strong>{f.name}</strong>
              <span className="chat-muted">{megabytes(f.sizeBytes)} MB</span>
            </span>
          </button>
        </li>
      ))}
    </ul>
  );
}

function ProductPicker({ onPick }: { onPick: (payload: ProductPayload) => void }) {
  const api = useApiClient();
  const categories = useOutletCategories();
  const [text, setText] = useState('');
  const q = useSettled(text.trim());
  const found = useQuery({
    queryKey: ['chat', 'pick-product', q],
    queryFn: () => productSuggestions(api, q),
    enabled: q.length >= 2,
  });
  return (
    <>
      <SearchBox
        value={text}
        onChange={setText}
        placeholder="Search products…"
        label="Search products"
      />
      {q.length < 2 ? null : found.isPending ? (
        <Spinner />
      ) : (found.data ?? []).length === 0 ? (
        <EmptyText>Nothing matched — try another word.</EmptyText>
      ) : (
        <ul className="chat-rows">
          {(found.data ?? []).map((p) => (
            <li key={p.productId}>
              <button type="button" className="chat-row" onClick={() => onPick(p)}>
                {p.imageUrl ? <img className="chat-pick-image" src={p.imageUrl} alt="" /> : null}
                <span className="chat-row-main">
                  <strong>{p.name}</strong>
                  <span className="chat-muted">
                    KES {formatNumber(p.price)} ·{' '}
                    {p.outletCategory
                      ? outletLabel(
                          { name: p.kioskName, outletCategory: p.outletCategory },
                          { categories, icon: false },
                        )
                      : p.kioskName}
                  </span>
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

function ExperiencePicker({ onPick }: { onPick: (payload: ExperiencePayload) => void }) {
  const api = useApiClient();
  const [text, setText] = useState('');
  const q = useSettled(text.trim());
  const found = useQuery({
    queryKey: ['chat', 'pick-experience', q],
    queryFn: () => experienceChoices(api, q),
  });
  return (
    <>
      <SearchBox
        value={text}
        onChange={setText}
        placeholder="Search experiences and stays…"
        label="Search experiences and stays"
      />
      {found.isPending ? (
        <Spinner />
      ) : (
        <ul className="chat-rows">
          {(found.data ?? []).map((item) => (
            <li key={`${item.kind}-${item.itemId}`}>
              <button type="button" className="chat-row" onClick={() => onPick(item)}>
                {item.imageUrl ? (
                  <img className="chat-pick-image" src={item.imageUrl} alt="" />
                ) : null}
                <span className="chat-row-main">
                  <strong>{item.name}</strong>
                  <span className="chat-muted">
                    {item.kind === 'stay' ? 'Stay' : 'Experience'}
                    {item.price > 0 ? ` · from KES ${formatNumber(item.price)}` : ''}
                    {item.where ? ` · ${item.where}` : ''}
                  </span>
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}
