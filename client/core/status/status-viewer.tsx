import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useQueryClient } from '@tanstack/react-query';
import { useApiClient } from '../api/api-context';
import { ApiError } from '../api/api-error';
import { FavouriteButton } from '../payments/favourites';
import { saveFile, showMessage } from '../payments/file-saving';
import { ShareButton } from '../payments/share-sheet';
import { invalidateKeys } from '../api/query';
import { useCurrency } from '../formats/currency';
import { useOutletCategories } from '../formats/outlet-label';
import { useBackAction } from '../startup/back-actions';
import { useLayoutFormat } from '../startup/layout-format';
import { Icon } from '../widgets/icon';
import { Spinner } from '../widgets/spinner';
import { markSeen, setLike, statusListKeys, usePanePosts } from './status-api';
import {
  cartLineOf,
  downloadPath,
  favouriteTarget,
  footerText,
  headerMark,
  headerSubtitle,
  headerTitle,
  itemAction,
  itemLine,
  needsMore,
  panePosts,
  panesOf,
  placeholderText,
  seenDelay,
  shareTarget,
  SUBJECT_MARKS,
  toggledLike,
  type LikeState,
} from './status-rules';
import type { Pane, StatusCart, StatusPost, ViewerSource } from './status-types';
import { StatusVideo, ViewerSoundProvider } from './status-video';
import './status.css';

export const SAVE_FAILED = 'Could not save this post. Please try again.';

export const EMPTY_PANE_TEXT = 'Nothing here right now — status posts disappear after a week.';

export interface StatusViewerProps {
  source: ViewerSource;
  onClose: () => void;
  onOpenOutlet?: (outletId: string) => void;
  onOpenItem?: (subject: string, itemId: string) => void;
  /** The cart the Buy button fills; without one, Buy opens the item instead. */
  cart?: StatusCart;
}

interface PaneHandle {
  step: (direction: 1 | -1) => void;
}

/** The full-window status viewer: reels one above the other, a reel's posts side by side. */
export function StatusViewer(props: StatusViewerProps) {
  return createPortal(
    <ViewerSoundProvider>
      <Viewer {...props} />
    </ViewerSoundProvider>,
    document.body,
  );
}

function Viewer(props: StatusViewerProps) {
  const { source, onClose } = props;
  const { desktop } = useLayoutFormat();
  const panes = useMemo(() => panesOf(source), [source]);
  const start = source.type === 'feed' ? Math.max(0, Math.min(source.start, panes.length - 1)) : 0;
  const [current, setCurrent] = useState(start);
  const scroller = useRef<HTMLDivElement>(null);
  const handles = useRef(new Map<number, PaneHandle>());
  const seen = useRef(new Set<string>());
  const placed = useRef(false);
  useBackAction(onClose);

  // Once the panes exist, show the starting one.
  useEffect(() => {
    if (placed.current || panes.length === 0) return;
    placed.current = true;
    const el = scroller.current;
    if (el && el.clientHeight > 0) el.scrollTop = start * el.clientHeight;
  }, [panes.length, start]);

  const onNeedMore = source.type === 'feed' ? source.onNeedMore : undefined;
  useEffect(() => {
    if (onNeedMore && needsMore(current, panes.length)) onNeedMore();
  }, [current, panes.length, onNeedMore]);

  const moveTo = (index: number) => {
    const next = Math.max(0, Math.min(panes.length - 1, index));
    setCurrent(next);
    const el = scroller.current;
    if (el && el.clientHeight > 0) el.scrollTo({ top: next * el.clientHeight, behavior: 'smooth' });
  };

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        onClose();
      } else if (event.key === 'ArrowDown' || event.key === 'ArrowUp') {
        event.preventDefault();
        moveTo(current + (event.key === 'ArrowDown' ? 1 : -1));
      } else if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
        event.preventDefault();
        handles.current.get(current)?.step(event.key === 'ArrowRight' ? 1 : -1);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  const onScroll = () => {
    const el = scroller.current;
    if (!el || el.clientHeight === 0) return;
    const index = Math.round(el.scrollTop / el.clientHeight);
    if (index !== current && index >= 0 && index < panes.length) setCurrent(index);
  };

  return (
    <div
      className={desktop ? 'status-viewer is-desktop' : 'status-viewer'}
      role="dialog"
      aria-modal="true"
      aria-label="Status"
    >
      <div className="status-column">
        {panes.length === 0 ? (
          <div className="status-empty">
            <button type="button" className="status-close" aria-label="Close" onClick={onClose}>
              <Icon name="close" decorative />
            </button>
            <p>{EMPTY_PANE_TEXT}</p>
          </div>
        ) : (
          <div className="status-panes" ref={scroller} onScroll={onScroll}>
            {panes.map((pane, index) => (
              <PaneView
                key={pane.key}
                pane={pane}
                index={index}
                paneCount={panes.length}
                near={Math.abs(index - current) <= 1}
                isCurrent={index === current}
                seen={seen.current}
                register={(handle) => {
                  if (handle) handles.current.set(index, handle);
                  else handles.current.delete(index);
                }}
                {...props}
              />
            ))}
          </div>
        )}
      </div>
      {desktop && panes.length > 1 ? (
        <div className="status-poster-nav">
          <button type="button" disabled={current === 0} onClick={() => moveTo(current - 1)}>
            <Icon name="arrow-up" decorative /> Previous poster
          </button>
          <button
            type="button"
            disabled={current >= panes.length - 1}
            onClick={() => moveTo(current + 1)}
          >
            <Icon name="arrow-down" decorative /> Next poster
          </button>
        </div>
      ) : null}
    </div>
  );
}

interface PaneViewProps extends StatusViewerProps {
  pane: Pane;
  index: number;
  paneCount: number;
  near: boolean;
  isCurrent: boolean;
  seen: Set<string>;
  register: (handle: PaneHandle | null) => void;
}

function PaneView(props: PaneViewProps) {
  const { pane, index, paneCount, near, isCurrent, seen, register, onClose } = props;
  const api = useApiClient();
  const { desktop } = useLayoutFormat();
  const categories = useOutletCategories();
  const fetched = usePanePosts(pane.fetch, near && pane.fetch !== null && pane.posts === null);
  const posts = panePosts(pane, fetched.data);
  const loading =
    posts.length === 0 && pane.fetch !== null && pane.posts === null && fetched.isPending && near;
  // A failed fetch leaves the pane empty, not stuck on its cover.
  const shown = fetched.isError && pane.posts === null ? [] : posts;
  const [active, setActive] = useState(Math.min(pane.start, Math.max(0, shown.length - 1)));
  const row = useRef<HTMLDivElement>(null);
  const placed = useRef(false);
  const activeIndex = Math.min(active, Math.max(0, shown.length - 1));
  const post = shown[activeIndex] as StatusPost | undefined;

  useEffect(() => {
    if (placed.current || shown.length === 0) return;
    placed.current = true;
    const el = row.current;
    if (el && el.clientWidth > 0) el.scrollLeft = activeIndex * el.clientWidth;
  }, [shown.length, activeIndex]);

  const moveTo = (next: number) => {
    const target = Math.max(0, Math.min(shown.length - 1, next));
    setActive(target);
    const el = row.current;
    if (el && el.clientWidth > 0)
      el.scrollTo({ left: target * el.clientWidth, behavior: 'smooth' });
  };

  useEffect(() => {
    register({ step: (direction) => moveTo(activeIndex + direction) });
    return () => register(null);
  });

  // A post counts as seen after staying active for its display time, once per viewer.
  const postId = isCurrent ? post?.id : undefined;
  const delay = post ? seenDelay(post) : 0;
  useEffect(() => {
    if (!postId || seen.has(postId)) return;
    const timer = window.setTimeout(() => {
      if (seen.has(postId)) return;
      seen.add(postId);
      markSeen(api, postId).catch(() => {});
    }, delay);
    return () => window.clearTimeout(timer);
  }, [api, postId, delay, seen]);

  if (!near) {
    const text = placeholderText(pane);
    return (
      <section className="status-pane is-placeholder" aria-label={text.title}>
        <p className="status-placeholder-title">{text.title}</p>
        {text.poster ? <p className="status-placeholder-poster">{text.poster}</p> : null}
      </section>
    );
  }

  const onScroll = () => {
    const el = row.current;
    if (!el || el.clientWidth === 0) return;
    const next = Math.round(el.scrollLeft / el.clientWidth);
    if (next !== activeIndex && next >= 0 && next < shown.length) setActive(next);
  };

  return (
    <section className="status-pane" aria-label={pane.title ?? post?.outlet?.name ?? 'Status'}>
      {post ? (
        <PaneHeader
          pane={pane}
          post={post}
          count={shown.length}
          active={activeIndex}
          categories={categories}
          props={props}
        />
      ) : (
        <div className="status-head">
          <span className="status-head-spacer" />
          <button type="button" className="status-close" aria-label="Close" onClick={onClose}>
            <Icon name="close" decorative />
          </button>
        </div>
      )}
      <div className="status-posts" ref={row} onScroll={onScroll}>
        {loading ? (
          <div className="status-slide">
            <Spinner />
          </div>
        ) : shown.length === 0 ? (
          <div className="status-slide status-empty-text">
            <p>{EMPTY_PANE_TEXT}</p>
          </div>
        ) : (
          shown.map((p, i) => (
            <PostSlide key={p.id} post={p} active={isCurrent && i === activeIndex} props={props} />
          ))
        )}
      </div>
      {desktop && shown.length > 1 ? (
        <>
          <button
            type="button"
            className="status-side is-previous"
            aria-label="Previous picture"
            disabled={activeIndex === 0}
            onClick={() => moveTo(activeIndex - 1)}
          >
            ‹
          </button>
          <button
            type="button"
            className="status-side is-next"
            aria-label="Next picture"
            disabled={activeIndex >= shown.length - 1}
            onClick={() => moveTo(activeIndex + 1)}
          >
            ›
          </button>
        </>
      ) : null}
      <div className="status-foot">
        <span className="status-foot-text">
          {footerText(activeIndex, shown.length, desktop, index, paneCount)}
        </span>
        {props.onOpenOutlet && post?.outlet ? (
          <button
            type="button"
            className="status-visit"
            onClick={() => {
              const outletId = post.outlet!.id;
              onClose();
              props.onOpenOutlet?.(outletId);
            }}
          >
            Visit outlet <Icon name="arrow-right" decorative />
          </button>
        ) : null}
      </div>
    </section>
  );
}

function PaneHeader({
  pane,
  post,
  count,
  active,
  categories,
  props,
}: {
  pane: Pane;
  post: StatusPost;
  count: number;
  active: number;
  categories: ReturnType<typeof useOutletCategories>;
  props: StatusViewerProps;
}) {
  const api = useApiClient();
  const [saving, setSaving] = useState(false);
  const save = async () => {
    if (saving || !post.downloadUrl) return;
    setSaving(true);
    try {
      const { blob, filename } = await api.fetchDownload(downloadPath(post.downloadUrl));
      await saveFile(blob, filename);
    } catch (failure) {
      await showMessage(
        failure instanceof ApiError && failure.status === 409 ? failure.message : SAVE_FAILED,
      );
    } finally {
      setSaving(false);
    }
  };
  return (
    <div className="status-head">
      <div className="status-progress" aria-hidden="true">
        {Array.from({ length: count }, (_, i) => (
          <span key={i} className={i <= active ? 'is-lit' : undefined} />
        ))}
      </div>
      <div className="status-head-row">
        <span className="status-mark" aria-hidden="true">
          {headerMark(post, categories)}
        </span>
        <span className="status-head-text">
          <strong className="status-title">{headerTitle(pane, post)}</strong>
          <span className="status-subtitle">{headerSubtitle(pane, post, categories)}</span>
        </span>
        {post.downloadUrl ? (
          <button
            type="button"
            className="status-head-button"
            aria-label="Save this post"
            onClick={() => void save()}
          >
            {saving ? <Spinner size="small" /> : <Icon name="download" decorative />}
          </button>
        ) : null}
        <ShareButton target={shareTarget(post)} compact />
        <button type="button" className="status-close" aria-label="Close" onClick={props.onClose}>
          <Icon name="close" decorative />
        </button>
      </div>
    </div>
  );
}

function PostSlide({
  post,
  active,
  props,
}: {
  post: StatusPost;
  active: boolean;
  props: StatusViewerProps;
}) {
  const api = useApiClient();
  const media = useRef<HTMLDivElement>(null);
  const [captionOpen, setCaptionOpen] = useState(false);
  const [columnBottom, setColumnBottom] = useState(0);

  // The like column sits above the media's bottom edge by 9 % of its height.
  useEffect(() => {
    const place = () => {
      const el = media.current;
      if (el) setColumnBottom(el.clientHeight * 0.09);
    };
    place();
    window.addEventListener('resize', place);
    return () => window.removeEventListener('resize', place);
  }, []);

  const url = api.resolveMediaUrl(post.url);
  return (
    <article className="status-slide" aria-label={post.caption ?? post.item?.name ?? 'Status post'}>
      <div className="status-media" ref={media}>
        {post.kind === 'video' ? (
          <StatusVideo post={post} active={active} container={media} />
        ) : (
          <img
            src={url}
            alt={post.caption ?? ''}
            onLoad={() => {
              if (media.current) setColumnBottom(media.current.clientHeight * 0.09);
            }}
          />
        )}
        <div className="status-side-column" style={{ bottom: `${columnBottom}px` }}>
          {favouriteTarget(post) ? (
            <FavouriteButton target={favouriteTarget(post)!} look="overlay" />
          ) : null}
          <LikeButton post={post} />
        </div>
      </div>
      {post.caption ? (
        <button
          type="button"
          className={captionOpen ? 'status-caption is-open' : 'status-caption'}
          onClick={() => setCaptionOpen((open) => !open)}
        >
          {post.caption}
        </button>
      ) : null}
      <ItemBar post={post} props={props} />
    </article>
  );
}

function LikeButton({ post }: { post: StatusPost }) {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const [state, setState] = useState<LikeState>({ liked: post.liked, likes: post.likes });
  const running = useRef(false);

  // New values of the post count while no request runs.
  useEffect(() => {
    if (!running.current) setState({ liked: post.liked, likes: post.likes });
  }, [post.liked, post.likes]);

  const press = () => {
    if (running.current) return;
    const before = state;
    const next = toggledLike(before);
    running.current = true;
    setState(next);
    setLike(api, post.id, next.liked)
      .then((answer) => {
        const likes = answer?.likes;
        if (typeof likes === 'number' && Number.isFinite(likes))
          setState({ liked: next.liked, likes });
        // Lists read before the like would show it undone when opened again.
        void invalidateKeys(queryClient, statusListKeys(post));
      })
      .catch(() => setState(before))
      .finally(() => {
        running.current = false;
      });
  };

  // The count sits under the button, not in it: a name of its own must hold all a button shows,
  // and "13" is not part of "Like this post".
  return (
    <span className="status-like-group">
      <button
        type="button"
        className={state.liked ? 'status-like is-liked' : 'status-like'}
        aria-label={state.liked ? 'Liked — tap to take it back' : 'Like this post'}
        aria-pressed={state.liked}
        onClick={press}
      >
        {state.liked ? <Icon name="heart" decorative /> : <span aria-hidden="true">♡</span>}
      </button>
      {state.likes > 0 ? <span className="status-like-count">{state.likes}</span> : null}
    </span>
  );
}

function ItemBar({ post, props }: { post: StatusPost; props: StatusViewerProps }) {
  const api = useApiClient();
  const { price } = useCurrency();
  const item = post.item;
  if (!item) {
    return <p className="status-item-gone">What is in this post is no longer available.</p>;
  }
  const cart = props.cart;
  const action = itemAction(item, cart?.quantityOf(item.id) ?? 0);
  const buyable = item.cta === 'buy' && !item.hasOptions;
  const image = api.resolveMediaUrl(item.imageUrl);
  const openItem = () => props.onOpenItem?.(post.subject, item.id);

  let control: ReactNode;
  switch (action.kind) {
    case 'sold-out':
      control = <span className="status-sold-out">Sold out</span>;
      break;
    case 'stepper':
      control = (
        <span className="status-stepper">
          <button
            type="button"
            aria-label="One less"
            onClick={() => cart?.setQuantity(item.id, action.quantity - 1)}
          >
            −
          </button>
          <span aria-label="In your cart">{action.quantity}</span>
          <button
            type="button"
            aria-label="One more"
            disabled={action.plusDisabled}
            onClick={() => cart?.setQuantity(item.id, action.quantity + 1)}
          >
            +
          </button>
        </span>
      );
      break;
    case 'buy':
      control = (
        <button
          type="button"
          className="status-action"
          // Without a cart to fill, Buy leads to the item instead.
          onClick={() => (cart ? cart.add(cartLineOf(post, item)) : openItem())}
        >
          Buy
        </button>
      );
      break;
    case 'open':
      control = (
        <button type="button" className="status-action" onClick={openItem}>
          {action.label}
        </button>
      );
      break;
  }

  return (
    <div className="status-item">
      <span className="status-item-thumb">
        {image ? (
          <img src={image} alt="" />
        ) : (
          <span aria-hidden="true">{item.icon || SUBJECT_MARKS[post.subject] || '🛍️'}</span>
        )}
      </span>
      <span className="status-item-text">
        {buyable && item.inStock === false ? null : (
          <span className="status-item-label">Now available</span>
        )}
        <strong>{item.name}</strong>
        <span className="status-item-line">{itemLine(item, (amount) => price(amount))}</span>
      </span>
      {control}
    </div>
  );
}
