import type { ReactNode } from 'react';
import { formatMoney } from '../core/formats/money';
import { Card } from '../core/widgets/card';
import { ConsoleTile } from '../core/settings/console-frame';
import { Icon } from '../core/widgets/icon';
import { useIncoming, useNodeEarnings, useShelfCount } from './hub-api';
import { useHubNavigation } from './hub-navigation';
import { listTotal } from './hub-rules';

/** The hub's home: its earnings, a walk-in booking and four ways into the day's work. */
export function HubHome({ prompt }: { prompt?: ReactNode }) {
  const { openTab, setMeOpen } = useHubNavigation();
  const earnings = useNodeEarnings();
  const incoming = useIncoming();
  const shelf = useShelfCount();
  const summary = earnings.data?.summary;
  return (
    <div className="hub-tab">
      {prompt}
      <Card className="hub-earnings">
        <span className="hub-muted">Node earnings</span>
        <strong className="hub-figure">{formatMoney(summary?.total ?? 0)}</strong>
        <span className="hub-muted">{`${summary?.parcels ?? 0} parcels handled`}</span>
      </Card>
      <button type="button" className="hub-wide" onClick={() => openTab('parcels', 'send')}>
        <Icon name="send" decorative />
        <span>
          <strong>Send a parcel</strong>
          <span className="hub-muted">Book for a walk-in customer at the counter</span>
        </span>
      </button>
      <div className="console-tiles">
        <ConsoleTile
          icon="inbox"
          title="Incoming"
          note={`${incoming.data?.length ?? 0} arriving`}
          onClick={() => openTab('incoming')}
        />
        <ConsoleTile
          icon="parcel"
          title="At node"
          note={`${listTotal(shelf.data)} parcels`}
          onClick={() => openTab('parcels', 'shelf')}
        />
        <ConsoleTile
          icon="outbox"
          title="Dispatch"
          note="Send parcels out"
          onClick={() => openTab('dispatch')}
        />
        <ConsoleTile
          icon="money-bag"
          title="Cash out"
          note="Withdraw earnings"
          onClick={() => setMeOpen(true)}
        />
      </div>
    </div>
  );
}
