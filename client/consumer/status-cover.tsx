import { useApiClient } from '../core/api/api-context';
import { ClipBadge } from '../core/status/status-buttons';
import type { StatusPost } from '../core/status/status-types';

/** A post's still for a tile: a muted clip with its poster, or the picture. */
export function StatusCover({ post }: { post: StatusPost }) {
  const api = useApiClient();
  const url = api.resolveMediaUrl(post.url);
  if (post.kind === 'video') {
    return (
      <span className="consumer-cover">
        <video
          src={url}
          poster={api.resolveMediaUrl(post.posterUrl) ?? undefined}
          muted
          playsInline
          preload="metadata"
          aria-hidden="true"
        />
        <ClipBadge durationMs={post.durationMs} />
      </span>
    );
  }
  return (
    <span className="consumer-cover">
      <img src={url} alt="" loading="lazy" />
    </span>
  );
}
