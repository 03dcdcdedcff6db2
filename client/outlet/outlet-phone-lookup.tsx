import { Button } from '../core/widgets/button';
import { Field } from '../core/widgets/field';
import { TextInput } from '../core/widgets/text-input';
import { SENDING, canLookUp } from './outlet-rules';

/** "Customer phone" and "Look up", shared by points and partner rewards. */
export function PhoneLookup({
  phone,
  setPhone,
  busy,
  disabled = false,
  onLookUp,
}: {
  phone: string;
  setPhone: (phone: string) => void;
  busy: boolean;
  disabled?: boolean;
  onLookUp: () => void;
}) {
  return (
    <div className="outlet-lookup">
      <Field label="Customer phone">
        <TextInput
          value={phone}
          type="tel"
          placeholder="+2547…"
          disabled={disabled}
          onChange={(e) => setPhone(e.target.value)}
        />
      </Field>
      <Button
        busy={busy}
        busyText={SENDING}
        disabled={disabled || !canLookUp(phone)}
        onClick={onLookUp}
      >
        Look up
      </Button>
    </div>
  );
}
