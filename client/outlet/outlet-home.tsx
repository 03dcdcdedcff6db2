import type { ReactNode } from 'react';
import { formatMoney } from '../core/formats/money';
import { Card } from '../core/widgets/card';
import { Icon, type IconName } from '../core/widgets/icon';
import { Spinner } from '../core/widgets/spinner';
import { useOutletDashboard } from './outlet-api';
import { useOutletNavigation } from './outlet-navigation';
import { groupedCount } from './outlet-rules';

function Tile({
  icon,
  title,
  note,
  onClick,
}: {
  icon: IconName;
  title: string;
  note: string;
  onClick: () => void;
}) {
  return (
    <button type="button" className="outlet-tile" onClick={onClick}>
      <Icon name={icon} decorative />
      <span className="outlet-tile-title">{title}</span>
      <span className="outlet-tile-note">{note}</span>
    </button>
  );
}

/** The console's home: the profile prompt, the branch's two figures and four ways in. */
export function OutletHome({ prompt }: { prompt?: ReactNode }) {
  const { openTab, openSub } = useOutletNavigation();
  const dashboard = useOutletDashboard();
  const data = dashboard.data;
  const active = data?.activeDeals;
  return (
    <div className="outlet-tab">
      {prompt}
      {dashboard.isPending ? (
        <Spinner />
      ) : (
        <div className="outlet-figures">
          <Card className="outlet-figure">
            <span className="outlet-figure-label">Earned balance</span>
            <strong className="outlet-figure-value">{formatMoney(data?.earnedBalance ?? 0)}</strong>
          </Card>
          <Card className="outlet-figure">
            <span className="outlet-figure-label">Points to allocate</span>
            <strong className="outlet-figure-value">
              {groupedCount(data?.allocationRemaining ?? 0)}
            </strong>
          </Card>
        </div>
      )}
      <div className="outlet-tiles">
        <Tile
          icon="card"
          title="Redeem / Award"
          note="At the counter"
          onClick={() => openTab('redeem')}
        />
        <Tile
          icon="tag"
          title="My deals"
          note={typeof active === 'number' ? `${active} active` : 'active'}
          onClick={() => openTab('deals')}
        />
        <Tile
          icon="money-bag"
          title="Cash out"
          note="Withdraw earnings"
          onClick={() => openTab('wallet')}
        />
        <Tile icon="user" title="Me" note="Account & help" onClick={() => openSub('me')} />
      </div>
    </div>
  );
}
