import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useState,
  type ReactNode,
} from 'react';
import { useApiClient } from '../api/api-context';
import { readJson, readText, writeJson, writeText } from '../startup/stores';
import { formatMoney, formatNumber, toAmount, type Amount } from './money';

export interface CurrencyOption {
  code: string;
  /** Written before the amount. */
  symbol: string;
  flag?: string;
  name: string;
  /** How many KES one unit is worth. */
  rate: number;
}

export const BASE_CURRENCY: CurrencyOption = {
  code: 'KES',
  symbol: 'KES',
  flag: '🇰🇪',
  name: 'Kenyan Shilling',
  rate: 1,
};

export const CURRENCY_KEY = 'tw.currency';
export const CURRENCY_RATES_KEY = 'tw.currency.rates';

export interface CurrencyContextValue {
  currency: CurrencyOption;
  options: CurrencyOption[];
  select: (code: string) => void;
  /** An amount in KES, shown in the selected currency. */
  price: (amount: Amount) => string;
  /** An amount in KES, shown in KES whatever is selected. */
  kes: (amount: Amount) => string;
  converted: boolean;
}

const kes = (amount: Amount) => formatMoney(amount, 'KES');

/** What the views outside the consumer view get: shillings only. */
const KES_ONLY: CurrencyContextValue = {
  currency: BASE_CURRENCY,
  options: [BASE_CURRENCY],
  select: () => {},
  price: kes,
  kes,
  converted: false,
};

const CurrencyContext = createContext<CurrencyContextValue | null>(null);

function isOptionList(value: unknown): value is CurrencyOption[] {
  return (
    Array.isArray(value) &&
    value.length > 0 &&
    value.every(
      (o) => o !== null && typeof o === 'object' && typeof (o as CurrencyOption).code === 'string',
    )
  );
}

function storedOptions(): CurrencyOption[] {
  const stored = readJson('persistent', CURRENCY_RATES_KEY);
  return isOptionList(stored) ? stored : [BASE_CURRENCY];
}

/** An amount in KES written in `option`'s currency. */
export function priceIn(option: CurrencyOption, amount: Amount): string {
  const value = toAmount(amount);
  if (!Number.isFinite(value)) return `${option.symbol} 0`;
  const rate = Number(option.rate);
  if (option.code === 'KES' || !(rate > 0)) return kes(value);
  return `${option.symbol} ${formatNumber(value / rate)}`;
}

/** The display currency of the consumer view; prices stay in KES everywhere else. */
export function CurrencyProvider({ children }: { children: ReactNode }) {
  const api = useApiClient();
  const [options, setOptions] = useState(storedOptions);
  const [code, setCode] = useState(() => readText('persistent', CURRENCY_KEY) || 'KES');

  useEffect(() => {
    let current = true;
    api
      .get<{ currencies?: unknown }>('/public/intl/currencies')
      .then((answer) => {
        const currencies = answer?.currencies;
        if (!current || !isOptionList(currencies)) return;
        setOptions(currencies);
        writeJson('persistent', CURRENCY_RATES_KEY, currencies);
      })
      // The stored or base list stays; nothing to tell the user.
      .catch(() => {});
    return () => {
      current = false;
    };
  }, [api]);

  const select = useCallback((next: string) => {
    setCode(next);
    writeText('persistent', CURRENCY_KEY, next);
  }, []);

  const value = useMemo<CurrencyContextValue>(() => {
    const currency = options.find((o) => o.code === code) ?? BASE_CURRENCY;
    return {
      currency,
      options,
      select,
      price: (amount) => priceIn(currency, amount),
      kes,
      converted: code !== 'KES',
    };
  }, [options, code, select]);

  return <CurrencyContext.Provider value={value}>{children}</CurrencyContext.Provider>;
}

export function useCurrency(): CurrencyContextValue {
  return useContext(CurrencyContext) ?? KES_ONLY;
}
