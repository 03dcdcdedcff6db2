import { useMemo, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { formatMoney } from '../../core/formats/money';
import { Sheet } from '../../core/widgets/sheet';
import { TextInput } from '../../core/widgets/text-input';
import { teachBarcode } from '../kiosk-api';
import type { TillLine } from '../till-book';

const MAX_LISTED = 40;

export interface UnknownCodeSheetProps {
  code: string;
  rows: TillLine[];
  online: boolean;
  /** The code now belongs to this line: add it and refresh the book. */
  onTaught: (line: TillLine) => void;
  onClose: () => void;
}

/** A scanned code no line carries: pick its product once, and scanning it sells it from then on. */
export function UnknownCodeSheet({ code, rows, online, onTaught, onClose }: UnknownCodeSheetProps) {
  const api = useApiClient();
  const [search, setSearch] = useState('');
  const [busyKey, setBusyKey] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const matches = useMemo(() => {
    const needle = search.trim().toLowerCase();
    return rows.filter((line) => line.name.toLowerCase().includes(needle)).slice(0, MAX_LISTED);
  }, [rows, search]);

  const choose = async (line: TillLine) => {
    setBusyKey(line.key);
    setError(null);
    try {
      await teachBarcode(api, line, code);
    } catch (failure) {
      setError(errorMessage(failure, 'Sale failed'));
      setBusyKey(null);
      return;
    }
    onTaught(line);
  };

  return (
    <Sheet title="What did you just scan?" onClose={onClose} className="tw-counter-unknown">
      <p className="tw-counter-code">{code}</p>
      <p>
        {online
          ? 'Pick the product this belongs to. From then on, scanning it sells it.'
          : 'This code is not on any of your products yet, and teaching the till one needs a connection. Add the item by name for now.'}
      </p>
      <TextInput
        autoFocus
        aria-label="Find the product"
        placeholder="🔍 Find the product…"
        value={search}
        onChange={(event) => setSearch(event.target.value)}
      />
      {error ? (
        <p role="alert" className="tw-counter-error">
          {error}
        </p>
      ) : null}
      <ul className="tw-counter-unknown-list">
        {matches.map((line) => (
          <li key={line.key}>
            <button
              type="button"
              disabled={!online || busyKey !== null}
              aria-busy={busyKey === line.key || undefined}
              onClick={() => void choose(line)}
            >
              <span>{line.name}</span>
              <span>{formatMoney(line.price)}</span>
            </button>
          </li>
        ))}
      </ul>
    </Sheet>
  );
}
