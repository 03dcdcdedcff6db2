import { useApiClient } from '../../core/api/api-context';
import { Icon } from '../../core/widgets/icon';
import './inventory.css';

/** A product's main photo, or a box in its place. */
export function ProductThumb({ src }: { src?: string | null }) {
  const api = useApiClient();
  const url = api.resolveMediaUrl(src);
  return (
    <span className="inv-thumb" aria-hidden="true">
      {url ? <img src={url} alt="" /> : <Icon name="product" decorative />}
    </span>
  );
}
