import { toAmount } from '../core/formats/money';
import { useCurrency } from '../core/formats/currency';
import { CashOutWallet } from '../core/payments/cash-out-wallet';
import { EmptyText } from '../core/widgets/empty-text';
import { StatTile } from '../core/widgets/stat-tile';
import { useEarnings } from './field-api';

/** Earnings: the cash-out card, then parcel earnings and the field team's commissions. */
export function AgentEarnings() {
  const earnings = useEarnings();
  const { price } = useCurrency();
  const data = earnings.data;
  const team = data?.fieldTeam ?? null;
  const teamLines = team?.lines ?? [];
  const teamTotal = team ? toAmount(team.commissionTotal) + toAmount(team.overrideTotal) : null;
  const showTeam =
    !!team &&
    (toAmount(team.commissionTotal) > 0 ||
      toAmount(team.overrideTotal) > 0 ||
      teamLines.length > 0);
  const lines = data?.lines ?? [];

  return (
    <div className="agent-view">
      <CashOutWallet />
      <div className="agent-figures">
        <StatTile label="Parcels earned" value={data ? price(data.summary?.total ?? 0) : '—'} />
        <StatTile label="Field team earned" value={teamTotal === null ? '—' : price(teamTotal)} />
      </div>
      {showTeam ? (
        <section className="agent-section">
          <h2>Field team commissions</h2>
          <div className="agent-figures">
            <StatTile label="Retailer commissions" value={price(team.commissionTotal ?? 0)} />
            <StatTile label="Team overrides" value={price(team.overrideTotal ?? 0)} />
          </div>
          {teamLines.length === 0 ? (
            <EmptyText>Commissions appear when retailers you onboarded redeem tokens.</EmptyText>
          ) : (
            <ul className="agent-plain-list">
              {teamLines.map((line) => (
                <li key={line.id} className="agent-earning-line">
                  <span>
                    <span className="agent-strong">
                      {line.kind === 'lead' ? 'Team override' : 'Redemption commission'} ·{' '}
                      {line.kiosk?.name ?? ''}
                    </span>
                    <span className="agent-muted">{line.product?.name ?? ''}</span>
                  </span>
                  <span>{price(line.amount)}</span>
                </li>
              ))}
            </ul>
          )}
        </section>
      ) : null}
      <section className="agent-section">
        <h2>Parcel earnings</h2>
        {lines.length === 0 ? (
          <EmptyText>No parcel earnings yet.</EmptyText>
        ) : (
          <ul className="agent-plain-list">
            {lines.map((line) => (
              <li key={line.id} className="agent-earning-line">
                <span>
                  <span className="agent-strong">{line.feeType.replaceAll('_', ' ')}</span>
                  <span className="agent-muted">{line.parcel?.trackingCode ?? ''}</span>
                </span>
                <span>{price(line.amount)}</span>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}
