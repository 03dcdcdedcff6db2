import { useCallback, useEffect } from 'react';
import { SharedStatusOpener } from '../core/status/shared-status-opener';
import { StatusViewer, type StatusViewerProps } from '../core/status/status-viewer';
import { ServiceByIdSheet } from './bookings/services';
import { useCart } from './cart/cart-context';
import { CauseSheet } from './causes/cause-sheet';
import { useZoneFeed } from './consumer-home';
import { useConsumerNavigation, type OpenViewer } from './consumer-navigation';
import { dealsFilterForSubject, type TargetKind } from './consumer-places';
import { SearchOverlay } from './search-overlay';
import { SharedItemSheet } from './shop/shared-item-sheet';

/** Kinds the shared-item sheet opens; a cause has its own sheet and an outlet its page. */
const OPENED_HERE: ReadonlySet<TargetKind> = new Set(['deal', 'product', 'event', 'stay']);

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

/** What the frame opens over everything: search, the status viewer and shared items. */
export function ConsumerOverlays() {
  const nav = useConsumerNavigation();
  const closeTarget = () => nav.openTarget(null);
  // A shared outlet has no sheet: it opens its page in the Outlets view.
  const { target, openTarget, openShop } = nav;
  useEffect(() => {
    if (target?.kind !== 'outlet') return;
    openTarget(null);
    openShop(target.id);
  }, [target, openTarget, openShop]);
  return (
    <>
      {nav.searchOpen ? <SearchOverlay onClose={() => nav.setSearchOpen(false)} /> : null}
      {nav.target && OPENED_HERE.has(nav.target.kind) ? (
        <SharedItemSheet
          key={`${nav.target.kind}:${nav.target.id}`}
          target={nav.target}
          onClose={closeTarget}
          onBrowseDeals={() => {
            closeTarget();
            nav.openDeals('products');
          }}
          onTrackOrders={() => {
            closeTarget();
            nav.openSub('orders');
          }}
        />
      ) : null}
      {nav.target?.kind === 'cause' ? (
        <CauseSheet key={nav.target.id} causeId={nav.target.id} onClose={closeTarget} />
      ) : null}
      {nav.service ? (
        <ServiceByIdSheet
          key={nav.service}
          id={nav.service}
          onClose={() => nav.openService(null)}
        />
      ) : null}
      {nav.viewer ? <ViewerOverlay viewer={nav.viewer} /> : null}
    </>
  );
}
