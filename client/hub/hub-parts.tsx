import type { ReactNode } from 'react';
import { useFieldId } from '../core/widgets/field';
import { Icon } from '../core/widgets/icon';
import { parcelLine, weightText, type HubParcel } from './hub-rules';

/** A parcel of a list: its tracking code, where it goes and stands, and an action. */
export function ParcelRow({ parcel, action }: { parcel: HubParcel; action?: ReactNode }) {
  return (
    <li className="hub-row">
      <div className="hub-row-text">
        <p className="hub-code">{parcel.trackingCode}</p>
        <p className="hub-muted">{parcelLine(parcel)}</p>
      </div>
      {action}
    </li>
  );
}

/** A parcel that can be chosen for a dispatch. */
export function SelectableRow({
  parcel,
  selected,
  onToggle,
  detail,
}: {
  parcel: HubParcel;
  selected: boolean;
  onToggle: () => void;
  /** `receiver`: the receiver and weight; `area`: the destination area. */
  detail: 'receiver' | 'area';
}) {
  return (
    <li className="hub-row">
      <label className="hub-pick">
        <input type="checkbox" checked={selected} onChange={onToggle} />
        <span className="hub-row-text">
          <span className="hub-code">{parcel.trackingCode}</span>
          <span className="hub-muted">
            {detail === 'receiver' ? (
              <>
                <Icon name="arrow-right" decorative /> {parcel.receiverName ?? ''}
                {' · '}
                {weightText(parcel.weight)}
              </>
            ) : (
              parcel.destNeighborhood?.name || '—'
            )}
          </span>
        </span>
      </label>
    </li>
  );
}

/** A plain choice inside a `Field`. */
export function Select({
  value,
  options,
  onChange,
}: {
  value: string;
  options: ReadonlyArray<{ value: string; label: string }>;
  onChange: (value: string) => void;
}) {
  return (
    <select
      id={useFieldId()}
      className="tw-input"
      value={value}
      onChange={(e) => onChange(e.target.value)}
    >
      {options.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </select>
  );
}
