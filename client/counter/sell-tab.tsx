import './till.css';
import { useState } from 'react';
import { PhoneTill } from './phone-till';
import { SaleHistory } from './sale-history';

type Segment = 'new' | 'history';

/** The Sell tab of the phone layout: "New sale" beside "History". */
export function SellTab() {
  const [segment, setSegment] = useState<Segment>('new');
  return (
    <div className="till-sell">
      <div className="till-segments" role="tablist" aria-label="Sell">
        <button
          type="button"
          role="tab"
          aria-selected={segment === 'new'}
          onClick={() => setSegment('new')}
        >
          New sale
        </button>
        <button
          type="button"
          role="tab"
          aria-selected={segment === 'history'}
          onClick={() => setSegment('history')}
        >
          History
        </button>
      </div>
      <div role="tabpanel">{segment === 'new' ? <PhoneTill /> : <SaleHistory />}</div>
    </div>
  );
}
