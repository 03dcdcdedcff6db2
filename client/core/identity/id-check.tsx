import { Field } from '../widgets/field';
import { TextInput } from '../widgets/text-input';
import './identity.css';

/** What a hand-over asks of the person collecting, as the API gives it with a parcel or order. */
export interface IdRequirement {
  needs: 'nothing' | 'check' | 'record' | string;
  documentLabel?: string | null;
}

export interface IdCheckValue {
  idNumber: string;
  idName: string;
}

export const EMPTY_ID_CHECK: IdCheckValue = { idNumber: '', idName: '' };

/** Whether the hand-over may go ahead with what was typed. */
export function idCheckComplete(
  requirement: IdRequirement | null | undefined,
  value: IdCheckValue,
): boolean {
  if (!requirement) return false;
  if (requirement.needs === 'nothing') return true;
  if (value.idNumber.trim().length < 4) return false;
  if (requirement.needs === 'check') return true;
  if (requirement.needs === 'record') return value.idName.trim().length >= 3;
  return false;
}

/** The members the hand-over request carries; nothing when no ID is asked for. */
export function idCheckBody(
  requirement: IdRequirement | null | undefined,
  value: IdCheckValue,
): { idNumber?: string; idName?: string } {
  if (!requirement || requirement.needs === 'nothing') return {};
  const body: { idNumber?: string; idName?: string } = { idNumber: value.idNumber.trim() };
  if (requirement.needs === 'record') body.idName = value.idName.trim();
  return body;
}

/**
 * Usage: `<IdCheckBlock requirement={parcel.idRequirement} value={id} onChange={setId}
 * who="the customer" />`, then send `idCheckBody(requirement, id)` with the hand-over.
 */
export function IdCheckBlock({
  requirement,
  value,
  onChange,
  who,
}: {
  requirement: IdRequirement | null | undefined;
  value: IdCheckValue;
  onChange: (value: IdCheckValue) => void;
  who: string;
}) {
  if (!requirement) return null;
  if (requirement.needs === 'nothing') {
    return (
      <p className="tw-id-check">✅ ID already checked — you do not need to ask {who} again.</p>
    );
  }
  const label = requirement.documentLabel || 'ID';
  const record = requirement.needs === 'record';
  return (
    <div className="tw-id-check">
      <p>
        <span aria-hidden="true">🪪 </span>
        {record
          ? `Ask ${who} for their ID and write down the number and the name on it. This happens once.`
          : `Ask ${who} for their ${label} and type the number printed on it. We check it against what they sent us — this happens once.`}
      </p>
      <Field label={`Number on the ${label}`}>
        <TextInput
          value={value.idNumber}
          placeholder="23456789"
          autoCapitalize="characters"
          autoComplete="off"
          onChange={(e) => onChange({ ...value, idNumber: e.target.value.toUpperCase() })}
        />
      </Field>
      {record ? (
        <Field label="Name, exactly as the ID reads it">
          <TextInput
            value={value.idName}
            placeholder="JANE WANJIKU KAMAU"
            autoComplete="off"
            onChange={(e) => onChange({ ...value, idName: e.target.value })}
          />
        </Field>
      ) : null}
    </div>
  );
}
