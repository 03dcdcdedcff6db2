import { screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { useState } from 'react';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import type { PickedContact } from './contacts';
import { PhoneInput } from './phone-input';

const COUNTRIES = [
  { code: 'KE', name: 'Kenya', phoneCode: '+254' },
  { code: 'UG', name: 'Uganda', phoneCode: '+256' },
  { code: 'GB', name: 'United Kingdom', phoneCode: '+44' },
];

function countries(list: unknown = COUNTRIES) {
  server.use(http.get(`${TEST_API_BASE}/geo/countries`, () => HttpResponse.json({ data: list })));
}

function Form({
  initial = '',
  onPicked,
}: {
  initial?: string;
  onPicked?: (c: PickedContact) => void;
}) {
  const [phone, setPhone] = useState(initial);
  return (
    <>
      <label htmlFor="phone">Phone number</label>
      <PhoneInput id="phone" value={phone} onChange={setPhone} onContactPicked={onPicked} />
      <button onClick={() => setPhone('+447700900123')}>Use stored number</button>
      <button onClick={() => setPhone('+61412345678')}>Use foreign number</button>
      <output>{`value: ${phone}`}</output>
    </>
  );
}

const field = () => screen.getByRole('textbox', { name: 'Phone number' }) as HTMLInputElement;
const chooser = () => screen.getByRole('combobox', { name: 'Country code' }) as HTMLSelectElement;
const value = () => screen.getByRole('status').textContent;

describe('PhoneInput', () => {
  it.each([
    ['0712 345678', '+254712345678'],
    ['254712345678', '+254712345678'],
    ['0', ''],
    // Anything but digits and blanks is dropped as it is typed.
    ['+254-712.345abc678', '+254712345678'],
  ])('with +254 chosen, typing %j gives %j', async (typed, expected) => {
    countries();
    const { user } = renderWithApp(<Form />);
    await user.type(field(), typed);
    expect(value()).toBe(`value: ${expected}`);
    expect(field().value).toMatch(/^[\d ]*$/);
  });

  it('lists the countries from the API and composes with the chosen dial code', async () => {
    countries();
    const { user } = renderWithApp(<Form />);
    expect(field()).toHaveAttribute('placeholder', '712 345678');
    await screen.findByRole('option', { name: 'UG +256' });
    expect(chooser()).toHaveDisplayValue('KE +254');

    await user.type(field(), '0772 123456');
    await user.selectOptions(chooser(), 'UG +256');
    expect(value()).toBe('value: +256772123456');
  });

  it.each([
    ['an empty list', []],
    ['an answer that is not a list', { countries: COUNTRIES }],
  ])('offers Kenya alone for %s', async (_case, list) => {
    countries(list);
    const { queryClient } = renderWithApp(<Form />);
    await waitFor(() =>
      expect(queryClient.getQueryState(['geo', 'countries'])?.status).toBe('success'),
    );
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['KE +254']);
  });

  it('takes a value from outside into chooser and field, and leaves them for an unknown dial code', async () => {
    countries();
    const { user } = renderWithApp(<Form initial="+254712345678" />);
    expect(field().value).toBe('712345678');

    await screen.findByRole('option', { name: 'GB +44' });
    await user.click(screen.getByRole('button', { name: 'Use stored number' }));
    expect(chooser()).toHaveDisplayValue('GB +44');
    expect(field().value).toBe('7700900123');

    await user.click(screen.getByRole('button', { name: 'Use foreign number' }));
    expect(chooser()).toHaveDisplayValue('GB +44');
    expect(field().value).toBe('7700900123');
  });

  it('matches a stored number once the country list arrives', async () => {
    countries();
    renderWithApp(<Form initial="+447700900123" />);
    await waitFor(() => expect(chooser()).toHaveDisplayValue('GB +44'));
    expect(field().value).toBe('7700900123');
    expect(value()).toBe('value: +447700900123');
  });
});

describe('the contact button', () => {
  const select = vi.fn();
  beforeEach(() => {
    Object.defineProperty(navigator, 'contacts', { value: { select }, configurable: true });
    countries();
  });
  afterEach(() => {
    delete (navigator as { contacts?: unknown }).contacts;
    delete (window as { __TAWINDO_DESKTOP__?: unknown }).__TAWINDO_DESKTOP__;
    select.mockReset();
  });

  it('is hidden in the desktop host', () => {
    (window as { __TAWINDO_DESKTOP__?: unknown }).__TAWINDO_DESKTOP__ = true;
    renderWithApp(<Form onPicked={() => {}} />);
    expect(screen.queryByRole('button', { name: 'Pick from phone book' })).not.toBeInTheDocument();
  });

  it('is shown only when the view asks for it', () => {
    renderWithApp(<Form />);
    expect(screen.queryByRole('button', { name: 'Pick from phone book' })).not.toBeInTheDocument();
  });

  it('fills the picked number, then tells the view', async () => {
    select.mockResolvedValue([{ name: ['Brian Otieno'], tel: ['0722 000 111', '0733 000 222'] }]);
    const picked = vi.fn();
    const { user } = renderWithApp(<Form onPicked={picked} />);
    await user.click(screen.getByRole('button', { name: 'Pick from phone book' }));
    expect(picked).toHaveBeenCalledWith({ name: 'Brian Otieno', phone: '+254722000111' });
    expect(value()).toBe('value: +254722000111');
    expect(field().value).toBe('722000111');
  });

  it.each([
    ['a cancelled pick', () => select.mockResolvedValue([])],
    ['a contact without a number', () => select.mockResolvedValue([{ name: ['X'], tel: [] }])],
    ['a failing picker', () => select.mockRejectedValue(new Error('denied'))],
  ])('fills nothing after %s', async (_case, arrange) => {
    arrange();
    const picked = vi.fn();
    const { user } = renderWithApp(<Form onPicked={picked} />);
    await user.click(screen.getByRole('button', { name: 'Pick from phone book' }));
    await waitFor(() =>
      expect(screen.getByRole('button', { name: 'Pick from phone book' })).toBeEnabled(),
    );
    expect(picked).not.toHaveBeenCalled();
    expect(value()).toBe('value: ');
  });
});
