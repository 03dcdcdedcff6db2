import { Field } from '../../core/widgets/field';
import { TextInput } from '../../core/widgets/text-input';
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
            <TextInput
              type="number"
              min="1"
              max="100"
              value={form.installmentMinFirstPercent}
              onChange={(e) => onChange({ installmentMinFirstPercent: e.target.value })}
            />
          </Field>
          <Field label="Days to finish">
            <TextInput
              type="number"
              min="1"
              max="365"
              value={form.installmentDays}
              onChange={(e) => onChange({ installmentDays: e.target.value })}
            />
          </Field>
        </div>
      ) : null}
    </>
  );
}
