import { Field } from '../../core/widgets/field';
import { NumberInput } from '../../core/widgets/number-input';
import type { SellingTermsForm } from './inventory-rules';

type InstalmentTerms = Pick<
  SellingTermsForm,
  'installmentsEnabled' | 'installmentMinFirstPercent' | 'installmentDays'
>;

/** The Ruvasi switch and, when on, its first payment and days, in the add and edit sheets. */
export function InstalmentFields({
  form,
  onChange,
  note,
}: {
  form: InstalmentTerms;
  onChange: (change: Partial<InstalmentTerms>) => void;
  /** What paying in bits means, as each sheet words it. */
  note: string;
}) {
  return (
    <>
      <label className="inv-check">
        <input
          type="checkbox"
          checked={form.installmentsEnabled}
          onChange={(e) => onChange({ installmentsEnabled: e.target.checked })}
        />
        <span>
          <strong>Ruvasi — let buyers pay in bits</strong>
          <small>{note}</small>
        </span>
      </label>
      {form.installmentsEnabled ? (
        <div className="inv-pair">
          <Field label="First payment (%)">
            <NumberInput
              kind="whole"
              min="1"
              max="100"
              value={form.installmentMinFirstPercent}
              onText={(text) => onChange({ installmentMinFirstPercent: text })}
            />
          </Field>
          <Field label="Days to finish">
            <NumberInput
              kind="whole"
              min="1"
              max="365"
              value={form.installmentDays}
              onText={(text) => onChange({ installmentDays: text })}
            />
          </Field>
        </div>
      ) : null}
    </>
  );
}
