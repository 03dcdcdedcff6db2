import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { useSubmissionKey } from '../../core/api/submission-key';
import { formatMoney, toAmount } from '../../core/formats/money';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Segmented } from '../../core/widgets/segmented';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import {
  confirmReward,
  searchRewards,
  sendRewardCode,
  useAnswerRedemption,
  useRedemptionRequests,
  type AwardResult,
} from '../customer-orders-api';
import { benefitText, phoneDigits, type ClaimableReward } from './order-rules';
import '../restock/restock.css';

type Segment = 'requests' | 'search';

/** "Point redemptions": customers' requests to spend points here, and campaign rewards by phone. */
export function PointRedemptionsView() {
  const [segment, setSegment] = useState<Segment>('requests');
  return (
    <div className="rs-view">
      <Segmented
        label="Point redemptions"
        value={segment}
        onChange={setSegment}
        options={[
          { value: 'requests', label: 'Redemption requests' },
          { value: 'search', label: 'Search user' },
        ]}
      />
      {segment === 'requests' ? <Requests /> : <SearchUser />}
    </div>
  );
}

function Requests() {
  const requests = useRedemptionRequests();
  const answer = useAnswerRedemption();
  const list = requests.data?.data ?? [];
  if (requests.isLoading) return <Spinner />;
  if (list.length === 0)
    return <EmptyText icon="points">No pending redemption requests.</EmptyText>;
  return (
    <>
      {answer.error ? (
        <p className="rs-error" role="alert">
          {errorMessage(answer.error)}
        </p>
      ) : null}
      <ul className="rs-list">
        {list.map((request) => {
          const catalog = request.channel === 'catalog';
          const kes = toAmount(request.kesValue);
          const busy = answer.isPending && answer.variables?.id === request.id;
          return (
            <li key={request.id} className="rs-item">
              <div className="rs-line-text">
                <strong>
                  {request.consumer?.fullName || 'Customer'}
                  {catalog ? ' · Catalog pickup' : ''}
                </strong>
                <span>{request.consumer?.phone}</span>
                <span>{request.catalogItem?.name || 'Points redemption'}</span>
                <span>{request.points ?? 0} pts</span>
                {kes > 0 ? (
                  <span className="tw-small">{formatMoney(kes)} reimbursed to you on approval</span>
                ) : null}
                <div className="rs-row-actions">
                  <Button
                    variant="ghost"
                    disabled={busy}
                    onClick={() => answer.mutate({ id: request.id, approve: false })}
                  >
                    Decline
                  </Button>
                  <Button
                    disabled={busy}
                    onClick={() => answer.mutate({ id: request.id, approve: true })}
                  >
                    {catalog ? 'Hand over & approve' : 'Approve'}
                  </Button>
                </div>
              </div>
            </li>
          );
        })}
      </ul>
    </>
  );
}

function SearchUser() {
  const api = useApiClient();
  const submission = useSubmissionKey();
  const [phone, setPhone] = useState('+254');
  const [results, setResults] = useState<ClaimableReward[] | null>(null);
  const [chosen, setChosen] = useState<ClaimableReward | null>(null);
  const [codeSent, setCodeSent] = useState(false);
  const [code, setCode] = useState('');
  const [busy, setBusy] = useState<'search' | 'send' | 'confirm' | null>(null);
  const [result, setResult] = useState<AwardResult | null>(null);
  const [error, setError] = useState('');

  const attempt = async (what: 'search' | 'send' | 'confirm', work: () => Promise<void>) => {
    setBusy(what);
    setError('');
    try {
      await work();
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(null);
    }
  };

  const search = () =>
    attempt('search', async () => {
      setChosen(null);
      setCodeSent(false);
      setCode('');
      const found = await searchRewards(api, phone.trim());
      setResults(Array.isArray(found) ? found : []);
    });

  const nextCustomer = () => {
    setResults(null);
    setChosen(null);
    setCodeSent(false);
    setCode('');
    setResult(null);
    setError('');
  };

  if (result) {
    return (
      <div className="rs-note rs-good">
        <strong>Award given</strong>
        {result.product && (result.productQty ?? 0) > 0 ? (
          <span>
            Hand over {result.productQty}× {result.product}
          </span>
        ) : null}
        {(result.pointsAwarded ?? 0) > 0 ? (
          <span>+{result.pointsAwarded} points credited</span>
        ) : null}
        {result.note ? <span className="tw-small">{result.note}</span> : null}
        <Button onClick={nextCustomer}>Next customer</Button>
      </div>
    );
  }

  return (
    <div className="rs-pay">
      <strong>Search customer rewards</strong>
      <p className="tw-small">
        Customer gives you their phone number — works even if they don&apos;t have a Tawindo
        account.
      </p>
      <Field label="Phone number">
        <TextInput
          type="tel"
          placeholder="+254712345678"
          value={phone}
          onChange={(event) => setPhone(event.target.value)}
        />
      </Field>
      <Button
        disabled={phoneDigits(phone) < 9}
        busy={busy === 'search'}
        busyText="Searching…"
        onClick={() => void search()}
      >
        Search
      </Button>
      {results && results.length === 0 ? (
        <EmptyText>No claimable rewards for that number.</EmptyText>
      ) : null}
      {results && results.length > 0 && !chosen ? (
        <ul className="rs-list">
          {results.map((reward) => (
            <li key={reward.beneficiaryId ?? reward.rewardId}>
              <button type="button" className="rs-item" onClick={() => setChosen(reward)}>
                <span className="rs-line-text">
                  <strong>{reward.title}</strong>
                  <span>
                    {reward.name || reward.phone}
                    {reward.hasAccount === false ? ' · no account' : ''}
                  </span>
                  <span>{benefitText(reward)}</span>
                  {reward.restrictionNote ? (
                    <span className="tw-small">{reward.restrictionNote}</span>
                  ) : null}
                </span>
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      {chosen ? (
        <div className="rs-note">
          <strong>{chosen.title}</strong>
          <span>{chosen.name || chosen.phone}</span>
          <Button
            variant="ghost"
            busy={busy === 'send'}
            busyText="Sending…"
            onClick={() =>
              void attempt('send', async () => {
                await sendRewardCode(api, chosen.phone ?? phone.trim());
                setCodeSent(true);
              })
            }
          >
            Text confirmation code to customer
          </Button>
          {codeSent ? (
            <>
              <Field label="Code the customer received">
                <TextInput
                  inputMode="numeric"
                  autoComplete="one-time-code"
                  placeholder="6-digit code"
                  value={code}
                  onChange={(event) => setCode(event.target.value)}
                />
              </Field>
              <Button
                disabled={code.trim().length < 4}
                busy={busy === 'confirm'}
                busyText="Confirming…"
                onClick={() =>
                  void attempt('confirm', async () => {
                    const body = {
                      phone: chosen.phone ?? phone.trim(),
                      rewardId: chosen.rewardId,
                      code: code.trim(),
                    };
                    const answer = await confirmReward(api, body, submission.for(body));
                    submission.done();
                    setResult(answer);
                  })
                }
              >
                Confirm &amp; give award
              </Button>
            </>
          ) : null}
        </div>
      ) : null}
      {error ? (
        <p className="rs-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}
