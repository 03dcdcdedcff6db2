import { useCallback, useState } from 'react';
import { useCurrency } from '../core/formats/currency';
import { SharedStatusOpener } from '../core/status/shared-status-opener';
import { StatusViewer, type StatusViewerProps } from '../core/status/status-viewer';
import { Button } from '../core/widgets/button';
import { EmptyText } from '../core/widgets/empty-text';
import { Sheet } from '../core/widgets/sheet';
import { Spinner } from '../core/widgets/spinner';
import { useCart } from './cart/cart-context';
import { useDeal } from './consumer-api';
import { useZoneFeed } from './consumer-home';
import { useConsumerNavigation, type OpenViewer } from './consumer-navigation';
import { dealsFilterForSubject, type TargetKind } from './consumer-places';
import { InviteSheet } from './invite-sheet';
import { SearchOverlay } from './search-overlay';

const TARGET_TITLES: Record<TargetKind, string> = {
  deal: 'Deal',
  event: 'Experience',
  stay: 'Stay',
  product: 'Product',
  outlet: 'Outlet',
  cause: 'Cause',
};

/** The customer's own feed in the viewer; more pages load as the viewer nears the end. */
function FeedViewer({ start, ...props }: { start: number } & Omit<StatusViewerProps, 'source'>) {
  const { feed, reels } = useZoneFeed();
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = feed;
  const onNeedMore = useCallback(() => {
    if (hasNextPage && !isFetchingNextPage) void fetchNextPage();
  }, [hasNextPage, isFetchingNextPage, fetchNextPage]);
  return <StatusViewer source={{ type: 'feed', reels, start, onNeedMore }} {...props} />;
}

function ViewerOverlay({ viewer }: { viewer: OpenViewer }) {
  const nav = useConsumerNavigation();
  const cart = useCart();
  const { openViewer, openShop, openDeals } = nav;
  const onClose = useCallback(() => openViewer(null), [openViewer]);
  const props: Omit<StatusViewerProps, 'source'> = {
    onClose,
    onOpenOutlet: viewer.onOpenOutlet ?? ((outletId) => openShop(outletId)),
    onOpenItem:
      viewer.onOpenItem ??
      ((subject) => {
        onClose();
        openDeals(dealsFilterForSubject(subject));
      }),
    cart: {
      quantityOf: cart.quantityOf,
      add: (line) => cart.add(line),
      setQuantity: cart.setQty,
    },
  };
  const { source } = viewer;
  if (source.type === 'consumer-feed') return <FeedViewer start={source.start} {...props} />;
  if (source.type === 'shared') return <SharedStatusOpener postId={source.postId} {...props} />;
  return <StatusViewer source={source} {...props} />;
}

/** A deal opened from a link or a hot deal: what it is, its price and where to get it. */
function DealSheet({ id, onClose }: { id: string; onClose: () => void }) {
  const deal = useDeal(id);
  const nav = useConsumerNavigation();
  const { price } = useCurrency();
  const data = deal.data;
  const [inviting, setInviting] = useState(false);
  return (
    <Sheet title={data?.title ?? 'Deal'} onClose={onClose}>
      {deal.isPending ? (
        <Spinner />
      ) : !data ? (
        <EmptyText>This deal is no longer on.</EmptyText>
      ) : (
        <div className="consumer-deal-sheet">
          {data.description ? <p>{data.description}</p> : null}
          <p className="consumer-price">
            {price(data.price)}
            {data.listPrice ? <s className="tw-small"> {price(data.listPrice)}</s> : null}
          </p>
          {data.kiosk ? (
            <Button
              variant="ghost"
              onClick={() => {
                onClose();
                nav.openShop(data.kiosk!.id, data.title);
              }}
            >
              At {data.kiosk.name}
            </Button>
          ) : null}
          <Button variant="ghost" icon="users" onClick={() => setInviting(true)}>
            Invite a friend
          </Button>
          <p className="tw-small">Claiming deals comes in a later version.</p>
          {inviting ? (
            <InviteSheet
              type="deal"
              refId={data.id}
              title={data.title}
              onClose={() => setInviting(false)}
            />
          ) : null}
        </div>
      )}
    </Sheet>
  );
}

/** What the frame opens over everything: search, the status viewer and shared items. */
export function ConsumerOverlays() {
  const nav = useConsumerNavigation();
  const closeTarget = () => nav.openTarget(null);
  return (
    <>
      {nav.searchOpen ? <SearchOverlay onClose={() => nav.setSearchOpen(false)} /> : null}
      {nav.target?.kind === 'deal' ? <DealSheet id={nav.target.id} onClose={closeTarget} /> : null}
      {nav.target && nav.target.kind !== 'deal' ? (
        <Sheet title={TARGET_TITLES[nav.target.kind]} onClose={closeTarget}>
          <EmptyText icon="tools">This section is not available in this version.</EmptyText>
        </Sheet>
      ) : null}
      {nav.viewer ? <ViewerOverlay viewer={nav.viewer} /> : null}
    </>
  );
}
