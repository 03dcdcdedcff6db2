import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { useMutate } from '../../core/api/query';
import { useSubmissionKey } from '../../core/api/submission-key';
import { formatMoney } from '../../core/formats/money';
import { QrScanner } from '../../core/identity/qr-scanner';
import { Button } from '../../core/widgets/button';
import { Field } from '../../core/widgets/field';
import { Segmented } from '../../core/widgets/segmented';
import { Sheet } from '../../core/widgets/sheet';
import { TextInput } from '../../core/widgets/text-input';
import { redeemToken, standingViewKeys, type TokenRedemption } from './standing-api';
import { tidyToken, tokenFromScan } from './standing-rules';
import './standing.css';

function RedeemSheet({ onClose }: { onClose: () => void }) {
  const [mode, setMode] = useState<'code' | 'scan'>('code');
  const [code, setCode] = useState('');
  const [done, setDone] = useState<TokenRedemption | null>(null);
  const key = useSubmissionKey();
  const redeem = useMutate(
    redeemToken,
    [standingViewKeys.campaigns, standingViewKeys.inventory, standingViewKeys.tokenClaims],
    {
      onSuccess: (answer) => {
        key.done();
        setDone(answer ?? {});
      },
    },
  );
  const send = (raw: string) => {
    const tidy = tidyToken(raw);
    if (!tidy) return;
    redeem.mutate({ code: tidy, key: key.for(tidy) });
  };

  if (done) {
    const batch = done.inventoryBatch;
    return (
      <Sheet title="Token redeemed" onClose={onClose}>
        <div className="standing-stack">
          <span className="standing-big">+{formatMoney(done.kioskAmount ?? done.cashValue)}</span>
          <span>cashback to your wallet</span>
          <span>
            {batch?.product?.name} · {batch?.campaign?.name}
          </span>
          <span>
            +{batch?.unitsTotal ?? 0} units in stock · {batch?.pointsPool ?? 0} points pool
          </span>
          <Button onClick={onClose}>Done</Button>
        </div>
      </Sheet>
    );
  }
  return (
    <Sheet title="Redeem token" onClose={onClose}>
      <div className="standing-stack">
        <Segmented
          label="How to enter the token"
          options={[
            { value: 'code', label: 'Enter code' },
            { value: 'scan', label: 'Scan QR' },
          ]}
          value={mode}
          onChange={setMode}
        />
        {mode === 'code' ? (
          <>
            <Field label="Scratch / token code">
              <TextInput
                value={code}
                autoCapitalize="characters"
                placeholder="XXXX-XXXX-XXXX"
                onChange={(event) => setCode(event.target.value.toUpperCase())}
              />
            </Field>
            {redeem.error ? (
              <p className="standing-error" role="alert">
                {errorMessage(redeem.error, 'Redeem failed')}
              </p>
            ) : null}
            <Button
              busy={redeem.isPending}
              busyText="Redeeming…"
              disabled={code.trim() === ''}
              onClick={() => send(code)}
            >
              Redeem
            </Button>
          </>
        ) : (
          <QrScanner
            hint="Point the camera at the token QR."
            onScan={(text) => {
              // A link that ends in "/" carries no code; keep scanning rather than send nothing.
              const scanned = tokenFromScan(text);
              if (!scanned) return;
              setCode(scanned.toUpperCase());
              setMode('code');
              send(scanned);
            }}
          />
        )}
      </div>
    </Sheet>
  );
}

/** "Redeem manufacturer token": the button and its sheet. */
export function RedeemTokenButton() {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button variant="ghost" icon="token-batch" onClick={() => setOpen(true)}>
        Redeem manufacturer token
      </Button>
      {open ? <RedeemSheet onClose={() => setOpen(false)} /> : null}
    </>
  );
}
