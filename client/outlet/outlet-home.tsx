import type { ReactNode } from 'react';
import { formatMoney } from '../core/formats/money';
import { Card } from '../core/widgets/card';
import { ConsoleTile } from '../core/settings/console-frame';
import { Spinner } from '../core/widgets/spinner';
import { useOutletDashboard } from './outlet-api';
import { useOutletNavigation } from './outlet-navigation';
import { groupedCount } from './outlet-rules';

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
      <div className="console-tiles">
        <ConsoleTile
          icon="card"
          title="Redeem / Award"
          note="At the counter"
          onClick={() => openTab('redeem')}
        />
        <ConsoleTile
          icon="tag"
          title="My deals"
          note={typeof active === 'number' ? `${active} active` : 'active'}
          onClick={() => openTab('deals')}
        />
        <ConsoleTile
          icon="money-bag"
          title="Cash out"
          note="Withdraw earnings"
          onClick={() => openTab('wallet')}
        />
        <ConsoleTile icon="user" title="Me" note="Account & help" onClick={() => openSub('me')} />
      </div>
    </div>
  );
}
