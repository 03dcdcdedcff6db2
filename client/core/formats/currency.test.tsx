import { screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { CurrencyProvider, useCurrency, type CurrencyOption } from './currency';

const KES: CurrencyOption = {
  code: 'KES',
  symbol: 'KES',
  flag: '🇰🇪',
  name: 'Kenyan Shilling',
  rate: 1,
};
const USD: CurrencyOption = { code: 'USD', symbol: '$', flag: '🇺🇸', name: 'US Dollar', rate: 130 };
const ZERO: CurrencyOption = { code: 'ZZZ', symbol: 'Z', name: 'Broken', rate: 0 };

function currencies(answer: () => Response) {
  const calls = { n: 0 };
  server.use(
    http.get(`${TEST_API_BASE}/public/intl/currencies`, () => {
      calls.n += 1;
      return answer();
    }),
  );
  return calls;
}

function Prices() {
  const { currency, options, price, kes, converted, select } = useCurrency();
  return (
    <>
      <p>selected {currency.code}</p>
      <p>options {options.map((o) => o.code).join(',')}</p>
      <p>price {price(1300)}</p>
      <p>kes {kes('1300')}</p>
      <p>converted {String(converted)}</p>
      <button onClick={() => select('USD')}>USD</button>
    </>
  );
}

const inside = () =>
  renderWithApp(
    <CurrencyProvider>
      <Prices />
    </CurrencyProvider>,
  );

describe('display currency', () => {
  it('converts prices for display only and keeps KES amounts in shillings', async () => {
    localStorage.setItem('tw.currency', 'USD');
    currencies(() => HttpResponse.json({ data: { currencies: [KES, USD] } }));
    inside();
    expect(await screen.findByText('price $ 10')).toBeInTheDocument();
    expect(screen.getByText('kes KES 1,300')).toBeInTheDocument();
    expect(screen.getByText('converted true')).toBeInTheDocument();
    expect(JSON.parse(localStorage.getItem('tw.currency.rates')!)).toEqual([KES, USD]);
  });

  it('stores a choice at once', async () => {
    localStorage.setItem('tw.currency.rates', JSON.stringify([KES, USD]));
    currencies(() => HttpResponse.json({ data: { currencies: [] } }));
    const { user } = inside();
    expect(screen.getByText('price KES 1,300')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'USD' }));
    expect(screen.getByText('price $ 10')).toBeInTheDocument();
    expect(localStorage.getItem('tw.currency')).toBe('USD');
  });

  it('shows KES for a currency with no usable rate, still counting as converted', () => {
    localStorage.setItem('tw.currency.rates', JSON.stringify([KES, ZERO]));
    localStorage.setItem('tw.currency', 'ZZZ');
    currencies(() => HttpResponse.json({ title: 'Down' }, { status: 503 }));
    inside();
    expect(screen.getByText('selected ZZZ')).toBeInTheDocument();
    expect(screen.getByText('price KES 1,300')).toBeInTheDocument();
    expect(screen.getByText('converted true')).toBeInTheDocument();
  });

  it('falls back to KES when the new list lacks the stored choice, leaving the choice stored', async () => {
    localStorage.setItem('tw.currency.rates', JSON.stringify([KES, USD]));
    localStorage.setItem('tw.currency', 'USD');
    currencies(() =>
      HttpResponse.json({ data: { currencies: [KES, { ...USD, code: 'EUR', symbol: '€' }] } }),
    );
    inside();
    expect(await screen.findByText('options KES,EUR')).toBeInTheDocument();
    expect(screen.getByText('selected KES')).toBeInTheDocument();
    expect(screen.getByText('price KES 1,300')).toBeInTheDocument();
    expect(localStorage.getItem('tw.currency')).toBe('USD');
  });

  it.each([
    ['not JSON', '{oops'],
    ['an empty list', '[]'],
    ['not a list', '{"code":"USD"}'],
  ])(
    'uses the base option alone when the stored list is %s and the API fails',
    async (_case, stored) => {
      localStorage.setItem('tw.currency.rates', stored);
      const calls = currencies(() => HttpResponse.error());
      inside();
      await waitFor(() => expect(calls.n).toBe(1));
      expect(screen.getByText('options KES')).toBeInTheDocument();
      expect(localStorage.getItem('tw.currency.rates')).toBe(stored);
    },
  );

  it('formats everything in KES outside the consumer view, and select does nothing', async () => {
    localStorage.setItem('tw.currency', 'USD');
    localStorage.setItem('tw.currency.rates', JSON.stringify([KES, USD]));
    const { user } = renderWithApp(<Prices />);
    await user.click(screen.getByRole('button', { name: 'USD' }));
    expect(screen.getByText('price KES 1,300')).toBeInTheDocument();
    expect(screen.getByText('converted false')).toBeInTheDocument();
    expect(localStorage.getItem('tw.currency')).toBe('USD');
  });
});
