import { useEffect, useMemo, useRef, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { formatMoney } from '../../core/formats/money';
import { pictureErrorText, shrinkPicture } from '../../core/identity/picture-shrink';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Icon } from '../../core/widgets/icon';
import { SearchableChoice } from '../../core/widgets/searchable-choice';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { useOnline } from '../../core/startup/connectivity';
import { frameToJpeg, posterFromFile } from './poster-frame';
import {
  useCounterStatus,
  usePostableProducts,
  usePostStatus,
  useRemovePost,
  type CounterPost,
} from './status-api';
import {
  clampCoverTime,
  clipAllowed,
  clipLabel,
  COVER_STEP_S,
  defaultCoverTime,
  limitsOf,
  plural,
  productFull,
  productLabel,
  timeLeft,
  type Limits,
} from './status-post-rules';
import './status-posts.css';
import { FieldTextArea } from '../field-textarea';

const VIDEO_TYPES = 'video/mp4,video/quicktime,video/webm';

/** The Status mode of the Inventory tab: live posts and the sheet that makes one. */
export function StatusPosts() {
  const list = useCounterStatus();
  const online = useOnline();
  const remove = useRemovePost();
  const [posting, setPosting] = useState(false);

  if (list.isLoading) return <Spinner />;
  if (!list.data) {
    return (
      <section className="sp-view">
        <h3 className="sp-title">Status</h3>
        <p className="sp-muted">
          {online
            ? 'Could not load your posts. Anything you have up is still up — this screen just could not reach it.'
            : 'Waiting for a connection — your posts could not be loaded. Anything you have up is still up.'}
        </p>
        <Button
          variant="ghost"
          busy={list.isFetching}
          busyText="Trying…"
          onClick={() => void list.refetch()}
        >
          Try again
        </Button>
      </section>
    );
  }
  const limits = limitsOf(list.data);
  const posts = list.data.items ?? [];
  const full = limits.maxLive !== null && posts.length >= limits.maxLive;
  return (
    <section className="sp-view">
      <h3 className="sp-title">Status</h3>
      <p className="sp-muted">
        {`Photos and ${limits.maxVideoSeconds}-second clips of what you are selling today. Customers swipe through them from your outlet and buy the item straight off the picture. Up to ${limits.maxPerProduct} posts per product, and each one disappears after ${limits.ttlDays} days — the platform deletes it.`}
      </p>
      <Button disabled={full} onClick={() => setPosting(true)}>
        + Post to status
      </Button>
      {full ? (
        <p className="sp-warning">{`You are holding ${limits.maxLive} posts — remove one before adding another.`}</p>
      ) : null}
      {remove.isError ? (
        <p className="sp-error" role="alert">
          {errorMessage(remove.error)}
        </p>
      ) : null}
      {posts.length === 0 ? (
        <EmptyText icon="status">
          Nothing posted. Show a customer what is on the counter right now.
        </EmptyText>
      ) : (
        <ul className="sp-list">
          {posts.map((post) => (
            <PostRow
              key={post.id}
              post={post}
              removing={remove.isPending}
              onRemove={() => remove.mutate(post.id)}
            />
          ))}
        </ul>
      )}
      {posting ? <PostSheet limits={limits} onClose={() => setPosting(false)} /> : null}
    </section>
  );
}

function PostRow({
  post,
  removing,
  onRemove,
}: {
  post: CounterPost;
  removing: boolean;
  onRemove: () => void;
}) {
  const api = useApiClient();
  const video = post.kind === 'video';
  const thumb = api.resolveMediaUrl(video ? post.posterUrl : post.url);
  const views = post.views ?? 0;
  const likes = post.likes ?? 0;
  const name = post.item?.name || 'Item no longer listed';
  return (
    <li className="sp-post">
      <span className="sp-thumb">
        {thumb ? <img src={thumb} alt="" /> : <Icon name={video ? 'video' : 'image'} decorative />}
        {video ? (
          <span className="sp-clip">
            {post.durationMs ? clipLabel(post.durationMs) : <Icon name="play" label="Clip" />}
          </span>
        ) : null}
      </span>
      <span className="sp-post-main">
        <strong>{name}</strong>
        {post.caption ? <span className="sp-caption">{post.caption}</span> : null}
        {post.state === 'draft' ? (
          <small className="sp-warning">
            Draft — this item is not on sale, so customers cannot see it
          </small>
        ) : null}
        <small>
          {plural(views, 'view')}
          {likes > 0 ? ` · ${plural(likes, 'like')}` : ''}
          {` · ${timeLeft(post.expiresAt, new Date())}`}
          {post.item?.name ? ` · ${formatMoney(post.item.price)}` : ''}
        </small>
      </span>
      <button
        type="button"
        className="sp-link"
        disabled={removing}
        aria-label={`Remove the post of ${name}`}
        onClick={onRemove}
      >
        Remove
      </button>
    </li>
  );
}

interface Picked {
  file: File;
  url: string;
  video: boolean;
}

function PostSheet({ limits, onClose }: { limits: Limits; onClose: () => void }) {
  const products = usePostableProducts(true);
  const post = usePostStatus();
  const [picked, setPicked] = useState<Picked | null>(null);
  const [length, setLength] = useState<number | null>(null);
  const [cover, setCover] = useState<number | null>(null);
  const [playing, setPlaying] = useState(false);
  const [productId, setProductId] = useState<string | null>(null);
  const [caption, setCaption] = useState('');
  const [error, setError] = useState('');
  const [working, setWorking] = useState(false);
  const preview = useRef<HTMLVideoElement>(null);

  useEffect(() => () => (picked ? URL.revokeObjectURL(picked.url) : undefined), [picked]);

  const list = useMemo(() => products.data ?? [], [products.data]);
  const product = list.find((p) => p.id === productId);
  const full = product ? productFull(product, limits.maxPerProduct) : false;
  const clipOk = !picked?.video || clipAllowed(length, limits.maxVideoSeconds);
  const busy = working || post.isPending;
  const ready = picked !== null && product !== undefined && clipOk && !full && !busy;
  const coverTime = cover ?? defaultCoverTime(length);

  function pick(file: File | undefined) {
    if (!file) return;
    setError('');
    setLength(null);
    setCover(null);
    setPlaying(false);
    setPicked({ file, url: URL.createObjectURL(file), video: file.type.startsWith('video/') });
  }

  async function send() {
    if (!picked || !product) return;
    setError('');
    setWorking(true);
    try {
      let file: Blob = picked.file;
      if (!picked.video) {
        try {
          file = await shrinkPicture(picked.file);
        } catch (failure) {
          setError(pictureErrorText(failure, 'Could not post that.'));
          return;
        }
      }
      let poster: Blob | null = null;
      if (picked.video) {
        const element = preview.current;
        if (
          cover !== null &&
          element &&
          element.paused &&
          Math.abs(element.currentTime - cover) <= COVER_STEP_S
        ) {
          poster = await frameToJpeg(element).catch(() => null);
        }
        poster ??= await posterFromFile(picked.file, cover);
      }
      await post.mutateAsync({
        file,
        subjectId: product.id,
        caption,
        poster,
        durationMs: picked.video && length !== null ? length * 1000 : null,
      });
      onClose();
    } catch (failure) {
      setError(errorMessage(failure, 'Could not post that.'));
    } finally {
      setWorking(false);
    }
  }

  return (
    <Sheet title="Post to status" onClose={onClose}>
      <div className="sp-form">
        {picked ? (
          <div className="sp-preview">
            {picked.video ? (
              <video
                ref={preview}
                src={picked.url}
                muted
                playsInline
                onLoadedMetadata={(e) => {
                  const d = e.currentTarget.duration;
                  const known = Number.isFinite(d) && d > 0 ? d : null;
                  setLength(known);
                  e.currentTarget.currentTime = clampCoverTime(defaultCoverTime(known), known);
                }}
                onPause={(e) => {
                  setPlaying(false);
                  setCover(clampCoverTime(e.currentTarget.currentTime, length));
                }}
                onEnded={(e) => {
                  setPlaying(false);
                  e.currentTarget.currentTime = coverTime;
                }}
              />
            ) : (
              <img src={picked.url} alt="The picture to post" />
            )}
            <label className="sp-link">
              Change
              <input
                type="file"
                className="tw-sr-only"
                accept={`image/*,${VIDEO_TYPES}`}
                onChange={(e) => {
                  pick(e.target.files?.[0]);
                  e.target.value = '';
                }}
              />
            </label>
          </div>
        ) : (
          <label className="sp-pick">
            <Icon name="camera" decorative />
            <strong>Take a photo or pick a clip</strong>
            <small>{`Video up to ${limits.maxVideoSeconds} seconds`}</small>
            <input
              type="file"
              className="tw-sr-only"
              aria-label="Take a photo or pick a clip"
              accept={`image/*,${VIDEO_TYPES}`}
              onChange={(e) => {
                pick(e.target.files?.[0]);
                e.target.value = '';
              }}
            />
          </label>
        )}
        {picked?.video && length !== null ? (
          clipOk ? (
            <p className="sp-muted">{`Clip length ${length.toFixed(1)}s of ${limits.maxVideoSeconds}s allowed`}</p>
          ) : (
            <p className="sp-error" role="alert">
              {`That clip is ${length.toFixed(1)}s. A status video can be ${limits.maxVideoSeconds} seconds at most — trim it and pick it again.`}
            </p>
          )
        ) : null}
        {picked?.video && length !== null && clipOk ? (
          <div className="sp-cover">
            <button
              type="button"
              className="tw-icon-button"
              aria-label={playing ? 'Pause' : 'Play'}
              onClick={() => {
                const element = preview.current;
                if (!element) return;
                if (playing) element.pause();
                else {
                  setPlaying(true);
                  void element.play().catch(() => setPlaying(false));
                }
              }}
            >
              <Icon name={playing ? 'pause' : 'play'} decorative />
            </button>
            <input
              type="range"
              aria-label="Cover frame"
              min={0}
              max={length}
              step={COVER_STEP_S}
              value={coverTime}
              onChange={(e) => {
                const t = clampCoverTime(Number(e.target.value), length);
                setCover(t);
                if (preview.current) preview.current.currentTime = t;
              }}
            />
            <span>{`${coverTime.toFixed(1)}s`}</span>
            <p className="sp-muted">
              {playing
                ? 'Pause on the frame you want them to see first.'
                : 'This frame is the cover — what customers see before the clip plays. Drag to pick another.'}
            </p>
          </div>
        ) : null}
        <Field label="What is this? (the Buy button adds it to their cart)">
          {products.isLoading ? (
            <Spinner size="small" />
          ) : products.isError ? (
            <p className="sp-error">Could not load your products. Try again in a moment.</p>
          ) : list.length === 0 ? (
            <p className="sp-muted">
              You have no products on sale yet — add one in Stock first, so the post has something
              to sell.
            </p>
          ) : (
            <SearchableChoice
              title="Choose a product"
              placeholder="Choose a product…"
              searchPlaceholder="Search your products…"
              value={productId}
              onChange={setProductId}
              options={list.map((p) => ({
                value: p.id,
                label: productLabel(p, formatMoney(p.price), limits.maxPerProduct),
              }))}
            />
          )}
        </Field>
        <Field label="Caption (optional)">
          <FieldTextArea
            className="sp-caption-input"
            maxLength={140}
            value={caption}
            placeholder="Fresh off the grill until 4pm"
            onChange={(e) => setCaption(e.target.value)}
          />
        </Field>
        {full ? (
          <p className="sp-warning">
            {`That product already has its ${product?.maxPerProduct ?? limits.maxPerProduct} posts up. Remove one of them first, or pick another product.`}
          </p>
        ) : null}
        <p className="sp-muted">{`This disappears in ${limits.ttlDays} days and the platform deletes it.`}</p>
        {error ? (
          <p className="sp-error" role="alert">
            {error}
          </p>
        ) : null}
        <Button disabled={!ready} busy={busy} busyText="Posting…" onClick={() => void send()}>
          Post
        </Button>
      </div>
    </Sheet>
  );
}
