import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../../core/api/api-context';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { EmptyText } from '../../core/widgets/empty-text';
import { fetchEvent, fetchStay, type Experience, type Stay } from '../bookings/bookings-api';
import { ExperienceSheet } from '../bookings/experiences';
import { StaySheet } from '../bookings/stays';
import type { TargetKind } from '../consumer-places';
import { DealSheet } from './deal-sheet';
import type { Deal } from './deal-rules';
import { ProductSheet } from './product-sheet';
import { toProductRecord } from './product-rules';
import { fetchDeal, idSegment } from './shop-api';
import { productShare } from '../chat/chat-rules';
import { useShareIntoChats } from '../chat/share-into-chats';

const GONE: Record<string, string> = {
  deal: 'This deal is no longer available.',
  event: 'This experience is no longer listed.',
  stay: 'This stay is no longer listed.',
  product: 'This product is no longer available.',
};

export function goneText(kind: string): string {
  return GONE[kind] ?? 'This link no longer opens anything.';
}

type Opened =
  | { kind: 'deal'; deal: Deal }
  | { kind: 'product'; product: Record<string, unknown> }
  | { kind: 'event'; event: Experience }
  | { kind: 'stay'; stay: Stay };

/**
 * An item opened from a link, a favourite or a notification: fetched by kind, then shown in its
 * own sheet; "Shared with you" says when it is gone.
 */
export function SharedItemSheet({
  target,
  onClose,
  onBrowseDeals,
  onTrackOrders,
}: {
  target: { kind: TargetKind; id: string };
  onClose: () => void;
  onBrowseDeals?: () => void;
  onTrackOrders?: () => void;
}) {
  const api = useApiClient();
  const share = useShareIntoChats();
  const item = useQuery({
    queryKey: ['shared-item', target.kind, target.id],
    queryFn: async (): Promise<Opened> => {
      if (target.kind === 'deal') return { kind: 'deal', deal: await fetchDeal(api, target.id) };
      if (target.kind === 'product') {
        return {
          kind: 'product',
          product: await api.get<Record<string, unknown>>(`/products/${idSegment(target.id)}`),
        };
      }
      if (target.kind === 'event')
        return { kind: 'event', event: await fetchEvent(api, target.id) };
      if (target.kind === 'stay') return { kind: 'stay', stay: await fetchStay(api, target.id) };
      throw new Error('not opened here');
    },
    retry: false,
    staleTime: 0,
  });
  if (item.isPending) {
    return (
      <Sheet title="Opening…" onClose={onClose}>
        <Spinner />
      </Sheet>
    );
  }
  if (item.data?.kind === 'deal') {
    return (
      <DealSheet
        deal={item.data.deal}
        onClose={onClose}
        onBrowseAll={onBrowseDeals}
        onTrack={onTrackOrders}
      />
    );
  }
  if (item.data?.kind === 'event')
    return <ExperienceSheet experience={item.data.event} onClose={onClose} />;
  if (item.data?.kind === 'stay') return <StaySheet stay={item.data.stay} onClose={onClose} />;
  if (item.data?.kind === 'product') {
    const payload = item.data.product;
    const local = !!(payload.kioskId || (payload.kiosk as { id?: string } | null)?.id);
    const product = toProductRecord(payload, payload.source === 'hq' || !local ? 'hq' : 'local');
    return (
      <>
        <ProductSheet
          product={product}
          onClose={onClose}
          onSendInChat={() => share.open(productShare(product))}
        />
        {share.sheet}
      </>
    );
  }
  return (
    <Sheet title="Shared with you" onClose={onClose}>
      <EmptyText>{goneText(target.kind)}</EmptyText>
    </Sheet>
  );
}
