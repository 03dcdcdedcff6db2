import { useEffect, useRef, useState } from 'react';
import { useApiClient } from '../api/api-context';
import { errorMessage } from '../api/api-error';
import { downloadFile } from '../payments/file-saving';
import { Button } from '../widgets/button';
import { applyPaymentStatus, checkInText, etaText, paymentWaitText } from './parcel-form-rules';
import { paymentStatus, receiptPath, retryPayment, type ParcelBooking } from './parcels-api';

export const PAYMENT_POLL_MS = 3000;

/**
 * Polls the booking's payment every 3 s while it is not paid, from 3 s after it was made, with
 * no time limit; failed requests are ignored. Stops when the view goes.
 */
export function usePaymentPolling(booking: ParcelBooking, onChange: (next: ParcelBooking) => void) {
  const api = useApiClient();
  const latest = useRef(booking);
  const report = useRef(onChange);
  useEffect(() => {
    latest.current = booking;
    report.current = onChange;
  });
  const waiting = booking.paymentStatus !== 'paid';
  const id = booking.id;
  useEffect(() => {
    if (!waiting) return;
    let live = true;
    const timer = setInterval(() => {
      paymentStatus(api, id).then(
        (answer) => {
          if (!live) return;
          const next = applyPaymentStatus(latest.current, answer);
          if (next !== latest.current) report.current(next);
        },
        () => {},
      );
    }, PAYMENT_POLL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [api, id, waiting]);
}

export function PaymentWait({
  booking,
  onChange,
}: {
  booking: ParcelBooking;
  onChange: (next: ParcelBooking) => void;
}) {
  const api = useApiClient();
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');
  usePaymentPolling(booking, onChange);
  const failed = booking.paymentStatus === 'failed';

  const resend = async () => {
    setError('');
    setSending(true);
    try {
      const payment = await retryPayment(api, booking.id);
      onChange({ ...booking, paymentStatus: 'pending', payment });
    } catch (failure) {
      setError(errorMessage(failure, 'Something went wrong'));
    } finally {
      setSending(false);
    }
  };

  return (
    <div className="tw-parcel-result" aria-live="polite">
      <h3>{failed ? 'Payment not completed' : 'Waiting for payment'}</h3>
      <p className="tw-parcel-code">{booking.trackingCode}</p>
      <p>{paymentWaitText(booking)}</p>
      {!failed ? <p className="tw-parcel-note">Checking for payment…</p> : null}
      <Button
        variant={failed ? 'primary' : 'ghost'}
        busy={sending}
        busyText="Sending…"
        onClick={() => void resend()}
      >
        {failed ? 'Send a new prompt' : 'Resend the prompt'}
      </Button>
      {error ? (
        <p className="tw-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}

export function BookedScreen({
  booking,
  onAnother,
}: {
  booking: ParcelBooking;
  onAnother: () => void;
}) {
  const api = useApiClient();
  const pin = booking.pickup?.offered ? booking.pickup.pickupPin : null;
  const checkIn = checkInText(booking);
  const eta = booking.itinerary?.etaMinutes;
  return (
    <div className="tw-parcel-result">
      <h3>Parcel booked!</h3>
      <p className="tw-parcel-code">{booking.trackingCode}</p>
      {pin ? <p className="tw-parcel-pin">{`Pickup PIN: ${pin}`}</p> : null}
      {checkIn ? <p>{checkIn}</p> : null}
      {typeof eta === 'number' ? <p>{etaText(eta)}</p> : null}
      <Button
        variant="ghost"
        icon="download"
        onClick={() => void downloadFile(api, receiptPath(booking.trackingCode))}
      >
        Download receipt
      </Button>
      <Button onClick={onAnother}>Send another</Button>
    </div>
  );
}
