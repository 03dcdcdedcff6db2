import { formatMoney } from '../core/formats/money';
import { Card } from '../core/widgets/card';
import { EmptyText } from '../core/widgets/empty-text';
import { Spinner } from '../core/widgets/spinner';
import { useOutletDeals } from './outlet-api';
import { discountPercent } from './outlet-rules';

/** The deals allocated to the branch. */
export function OutletDeals() {
  const deals = useOutletDeals();
  if (deals.isPending) return <Spinner />;
  const list = deals.data?.data ?? [];
  if (list.length === 0)
    return <EmptyText icon="tag">No deals allocated to this branch yet.</EmptyText>;
  return (
    <ul className="outlet-tab outlet-list" aria-label="Deals">
      {list.map((deal) => {
        const discount = discountPercent(deal.dealPrice, deal.originalPrice);
        return (
          <li key={deal.id}>
            <Card className="outlet-deal">
              <div className="outlet-deal-text">
                <span className="outlet-one-line outlet-strong">{deal.title}</span>
                <span className="outlet-muted">{deal.category?.name ?? ''}</span>
              </div>
              <div className="outlet-deal-price">
                <span className="outlet-strong">{formatMoney(deal.dealPrice)}</span>
                {discount > 0 ? <span className="outlet-badge">-{discount}%</span> : null}
              </div>
            </Card>
          </li>
        );
      })}
    </ul>
  );
}
