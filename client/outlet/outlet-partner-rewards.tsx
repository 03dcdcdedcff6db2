import { useState } from 'react';
import { useApiClient } from '../core/api/api-context';
import { errorMessage } from '../core/api/api-error';
import { formatMoney } from '../core/formats/money';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { EmptyText } from '../core/widgets/empty-text';
import { Field } from '../core/widgets/field';
import { Icon } from '../core/widgets/icon';
import { Spinner } from '../core/widgets/spinner';
import { TextInput } from '../core/widgets/text-input';
import {
  searchRewards,
  sendRewardCode,
  useActiveRewards,
  useConfirmReward,
  type RewardHandover,
  type RewardMatch,
} from './outlet-api';
import { PhoneLookup } from './outlet-phone-lookup';
import {
  PHONE_START,
  benefitLine,
  frequencyLabel,
  groupedCount,
  pastRedemptionLine,
} from './outlet-rules';
import { FormError } from '../core/session/form-parts';

/** Partner rewards handed over against a code texted to the customer. */
export function OutletPartnerRewards() {
  const api = useApiClient();
  const confirm = useConfirmReward();
  const [phone, setPhone] = useState(PHONE_START);
  const [searching, setSearching] = useState(false);
  const [matches, setMatches] = useState<RewardMatch[] | null>(null);
  const [chosen, setChosen] = useState<RewardMatch | null>(null);
  const [code, setCode] = useState('');
  const [texting, setTexting] = useState(false);
  const [result, setResult] = useState<RewardHandover | null>(null);
  const [error, setError] = useState('');

  const search = async () => {
    setError('');
    setMatches(null);
    setChosen(null);
    setResult(null);
    setSearching(true);
    try {
      setMatches(await searchRewards(api, phone));
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setSearching(false);
    }
  };

  const textCode = async (match: RewardMatch) => {
    setError('');
    setTexting(true);
    try {
      await sendRewardCode(api, match.phone);
      setChosen(match);
      setCode('');
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setTexting(false);
    }
  };

  const handOver = (match: RewardMatch) => {
    setError('');
    confirm.mutate(
      { rewardId: match.rewardId, phone: match.phone, code },
      {
        onSuccess: (handover) => {
          setResult(handover);
          setChosen(null);
          setCode('');
          setMatches(null);
        },
        onError: (failure) => setError(errorMessage(failure)),
      },
    );
  };

  return (
    <div className="outlet-panel">
      <PhoneLookup
        phone={phone}
        setPhone={setPhone}
        busy={searching}
        onLookUp={() => void search()}
      />
      <FormError message={error} className="outlet-error" />
      {result ? <HandoverResult result={result} /> : null}
      {matches !== null && matches.length === 0 ? (
        <p className="outlet-muted">No partner rewards for that number.</p>
      ) : null}
      {matches && matches.length > 0 ? (
        <ul className="outlet-list" aria-label="Rewards for this number">
          {matches.map((match) => {
            const isChosen = chosen?.beneficiaryId === match.beneficiaryId;
            return (
              <li key={match.beneficiaryId}>
                <Card className="outlet-match">
                  <div className="outlet-row">
                    <span className="outlet-strong">{match.title}</span>
                    <span className="outlet-badge">{frequencyLabel(match.frequency)}</span>
                  </div>
                  <p className="outlet-muted">
                    {match.name || match.phone}
                    {match.hasAccount === false ? ' · no account yet' : ''}
                  </p>
                  <p className="outlet-benefit">
                    <Icon name="gift" decorative />{' '}
                    {benefitLine(
                      match.benefitPoints,
                      match.benefitProductQty,
                      match.benefitProduct,
                    )}
                  </p>
                  {match.redemptions && match.redemptions.length > 0 ? (
                    <div className="outlet-past">
                      <p className="outlet-muted">Past redemptions</p>
                      <ul>
                        {match.redemptions.map((r) => (
                          <li key={r.id}>{pastRedemptionLine(r)}</li>
                        ))}
                      </ul>
                    </div>
                  ) : null}
                  {isChosen ? (
                    <div className="outlet-form">
                      <Field label="Code texted to the customer">
                        <TextInput
                          inputMode="numeric"
                          placeholder="123456"
                          value={code}
                          onChange={(e) => setCode(e.target.value)}
                        />
                      </Field>
                      <Button
                        icon="check-circle"
                        busy={confirm.isPending}
                        disabled={code.length < 4}
                        onClick={() => handOver(match)}
                      >
                        Customer received the reward
                      </Button>
                    </div>
                  ) : (
                    <Button
                      variant="ghost"
                      icon="phone-push"
                      disabled={texting}
                      onClick={() => void textCode(match)}
                    >
                      Text code &amp; hand over
                    </Button>
                  )}
                </Card>
              </li>
            );
          })}
        </ul>
      ) : null}
      <ActiveRewards />
    </div>
  );
}

function HandoverResult({ result }: { result: RewardHandover }) {
  const points = result.pointsAwarded ?? 0;
  return (
    <Card className="outlet-result" role="status">
      <p className="outlet-strong">
        <Icon name="check-circle" decorative /> Reward handed over
      </p>
      {result.product ? (
        <p>
          {result.productQty}× {result.product} given · outlet credited{' '}
          {formatMoney(result.outletCredit)}
        </p>
      ) : null}
      {points > 0 ? <p>+{points} pts to the customer</p> : null}
      {result.note ? <p>{result.note}</p> : null}
      <p className="outlet-muted">The customer has been notified and thanked.</p>
    </Card>
  );
}

function ActiveRewards() {
  const rewards = useActiveRewards();
  return (
    <section className="outlet-section" aria-label="Our active rewards">
      <h2 className="outlet-heading">Our active rewards</h2>
      {rewards.isPending ? (
        <Spinner />
      ) : (rewards.data ?? []).length === 0 ? (
        <EmptyText icon="trophy">Our partner has no active rewards right now.</EmptyText>
      ) : (
        <ul className="outlet-list">
          {(rewards.data ?? []).map((reward) => (
            <li key={reward.id}>
              <Card className="outlet-reward">
                <div className="outlet-row">
                  <span className="outlet-strong">{reward.title}</span>
                  <span className="outlet-muted">{reward._count?.beneficiaries ?? 0} people</span>
                </div>
                <p className="outlet-benefit">
                  <Icon name="gift" decorative />{' '}
                  {benefitLine(
                    reward.benefitPoints,
                    reward.benefitProductQty,
                    reward.benefitProduct?.name,
                  )}
                </p>
                <p className="outlet-muted">
                  Pool: {groupedCount(reward.pointsUsed)} / {groupedCount(reward.totalPoints)} pts
                  used
                </p>
              </Card>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
