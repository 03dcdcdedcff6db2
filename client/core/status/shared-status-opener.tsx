import { useEffect, useMemo } from 'react';
import { useSharedPost } from './status-api';
import type { ViewerSource } from './status-types';
import { StatusViewer, type StatusViewerProps } from './status-viewer';

/** Opens the viewer on a shared post; a post that cannot be loaded closes the opener silently. */
export function SharedStatusOpener({
  postId,
  ...props
}: { postId: string } & Omit<StatusViewerProps, 'source'>) {
  const post = useSharedPost(postId);
  const { onClose } = props;
  useEffect(() => {
    if (post.isError) onClose();
  }, [post.isError, onClose]);
  const source = useMemo<ViewerSource | null>(
    () =>
      post.data
        ? {
            type: 'reel',
            posts: [post.data],
            title: post.data.item?.name || post.data.outlet?.name || 'Now available',
          }
        : null,
    [post.data],
  );
  return source ? <StatusViewer source={source} {...props} /> : null;
}
