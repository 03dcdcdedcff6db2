import { screen, waitFor } from '@testing-library/react';
import { http, HttpResponse, delay } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { reloadApp } from './reload-app';
import { findRoleView, renderSession } from './render-session';
import { profileFor, serveMe, stored, tokenPair } from './session-fixtures';
import { TOKENS_KEY } from './stored-session';

vi.mock('../../counter/kiosk-app', async () =>
  (await import('./role-view-stub')).roleViewStub('Counter'),
);

vi.mock('./reload-app', () => ({ reloadApp: vi.fn() }));

/** Records each POST body sent to `path` and answers with `data` (or a problem for a status). */
function servePost(path: string, answer: unknown, status = 200) {
  const bodies: unknown[] = [];
  server.use(
    http.post(`${TEST_API_BASE}${path}`, async ({ request }) => {
      const text = await request.text();
      bodies.push(text ? JSON.parse(text) : undefined);
      await delay(10);
      return status === 200
        ? HttpResponse.json({ data: answer })
        : HttpResponse.json(answer as object, { status });
    }),
  );
  return bodies;
}

async function openSignIn() {
  const app = renderSession();
  await screen.findByRole('heading', { name: 'Sign in to your account' });
  return app;
}

afterEach(() => vi.mocked(reloadApp).mockClear());

describe('sign-in mode', () => {
  it('holds the button below 4 digits and takes no 7th digit', async () => {
    const { user } = await openSignIn();
    const pin = screen.getByLabelText('PIN');
    const button = screen.getByRole('button', { name: 'Sign in' });

    await user.type(pin, '123');
    expect(button).toBeDisabled();
    await user.type(pin, '4567');
    expect(pin).toHaveValue('123456');
    expect(button).toBeEnabled();
  });

  it('signs in with the international number and opens the role view', async () => {
    const { user } = await openSignIn();
    const logins = servePost('/auth/login', {
      status: 'authenticated',
      tokens: tokenPair('ur-owner'),
      otherDevices: 0,
    });
    serveMe(profileFor('kiosk_owner'));

    await user.type(screen.getByLabelText('Phone number'), '0700 000001');
    await user.type(screen.getByLabelText('PIN'), '1234');
    await user.click(screen.getByRole('button', { name: 'Sign in' }));
    expect(await screen.findByRole('button', { name: 'Signing in…' })).toBeDisabled();

    // Focus moves to the new screen rather than staying on the page body.
    expect(await findRoleView('Counter')).toBeInTheDocument();
    await waitFor(() => expect(screen.getByRole('heading', { name: 'Counter' })).toHaveFocus());
    expect(logins).toEqual([{ phone: '+254700000001', pin: '1234' }]);
    expect(stored(TOKENS_KEY)).toMatchObject({ refreshToken: 'r1-ur-owner' });
    // No other devices: no sheet.
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });

  it.each([
    [
      'the first validation error',
      401,
      { title: 'Unauthorized', detail: 'Wrong PIN', errors: ['Check phone and PIN'] },
      'Check phone and PIN',
    ],
    [
      'the detail',
      401,
      { title: 'Unauthorized', detail: 'Wrong phone number or PIN.' },
      'Wrong phone number or PIN.',
    ],
    [
      'an answer that is not "authenticated"',
      200,
      { status: 'otp_required' },
      'This account requires additional verification.',
    ],
  ])('shows %s and keeps the typed values', async (_case, status, answer, message) => {
    const { user } = await openSignIn();
    servePost('/auth/login', answer, status);
    await user.type(screen.getByLabelText('Phone number'), '0700000001');
    await user.type(screen.getByLabelText('PIN'), '9999');
    await user.click(screen.getByRole('button', { name: 'Sign in' }));

    expect(await screen.findByRole('alert')).toHaveTextContent(message);
    expect(screen.getByLabelText('PIN')).toHaveValue('9999');
    expect(screen.getByRole('button', { name: 'Sign in' })).toBeEnabled();
  });

  it('warns about other signed-in devices after the sign-in', async () => {
    const { user } = await openSignIn();
    servePost('/auth/login', {
      status: 'authenticated',
      tokens: tokenPair('ur-owner'),
      otherDevices: 2,
    });
    serveMe(profileFor('kiosk_owner'));
    await user.type(screen.getByLabelText('Phone number'), '0700000001');
    await user.type(screen.getByLabelText('PIN'), '1234');
    await user.click(screen.getByRole('button', { name: 'Sign in' }));

    const sheet = await screen.findByRole('dialog', { name: 'Signed in elsewhere' });
    expect(sheet).toHaveTextContent(
      'Your account is signed in on 2 other devices. If they are your own — an old phone, a browser — you can leave them be.',
    );
    expect(screen.getByRole('button', { name: 'Leave them signed in' })).toBeInTheDocument();

    server.use(
      http.post(`${TEST_API_BASE}/me/devices/sign-out-others`, () =>
        HttpResponse.json({ title: 'Down', status: 503 }, { status: 503 }),
      ),
    );
    await user.click(screen.getByRole('button', { name: 'Sign out of those devices' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'Could not sign them out — try again from Settings › Signed-in devices.',
    );
    expect(screen.getByRole('button', { name: 'Sign out of those devices' })).toBeEnabled();

    servePost('/me/devices/sign-out-others', { signedOut: 2 });
    await user.click(screen.getByRole('button', { name: 'Sign out of those devices' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).not.toBeInTheDocument());
  });
});

describe('registration', () => {
  async function fillPhoneStep(user: ReturnType<typeof renderSession>['user'], referral: string) {
    await user.click(screen.getByRole('button', { name: 'Create an account' }));
    expect(screen.getByRole('heading', { name: 'Create your account' })).toBeInTheDocument();
    await user.type(screen.getByLabelText('Full name'), 'Wanjiku Kamau');
    await user.type(screen.getByLabelText('Phone number'), '0711223344');
    const referralField = screen.getByLabelText('Referral code (optional)');
    await user.clear(referralField);
    if (referral) await user.type(referralField, referral);
  }

  it('sends a trimmed capital referral code and goes through code and PIN', async () => {
    sessionStorage.setItem('tw_shared_ref', 'FRIEND1');
    const { user } = await openSignIn();
    expect(screen.queryByLabelText('Referral code (optional)')).not.toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Create an account' }));
    // A referral code from a shared link is filled in.
    expect(screen.getByLabelText('Referral code (optional)')).toHaveValue('FRIEND1');
    await user.click(screen.getByRole('button', { name: 'Already have an account? Sign in' }));

    await fillPhoneStep(user, ' ab12 ');
    expect(screen.getByLabelText('Referral code (optional)')).toHaveValue(' AB12 ');
    const send = screen.getByRole('button', { name: 'Send verification code' });
    expect(send).toBeDisabled();
    await user.click(screen.getByRole('checkbox', { name: /I have read and accept the/ }));
    const registrations = servePost('/auth/register', { message: 'sent' });
    await user.click(send);

    expect(await screen.findByText('Enter the code sent to +254711223344')).toBeInTheDocument();
    expect(registrations).toEqual([
      {
        phone: '+254711223344',
        fullName: 'Wanjiku Kamau',
        acceptTerms: true,
        referralCode: 'AB12',
      },
    ]);
    expect(sessionStorage.getItem('tw_shared_ref')).toBeNull();

    const verifications = servePost('/auth/otp/verify', { verificationToken: 'vt-1' });
    const verify = screen.getByRole('button', { name: 'Verify' });
    await user.type(screen.getByLabelText('Verification code'), '123');
    expect(verify).toBeDisabled();
    await user.type(screen.getByLabelText('Verification code'), '456');
    await user.click(verify);

    expect(await screen.findByRole('heading', { name: 'Create your PIN' })).toBeInTheDocument();
    expect(verifications).toEqual([
      { phone: '+254711223344', code: '123456', purpose: 'register' },
    ]);
    await user.type(screen.getByLabelText('Create PIN'), '2580');
    await user.type(screen.getByLabelText('Confirm PIN'), '25');
    expect(screen.getByText('Both PINs must match.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Finish' })).toBeDisabled();
    await user.type(screen.getByLabelText('Confirm PIN'), '80');
    expect(screen.queryByText('Both PINs must match.')).not.toBeInTheDocument();

    const fresh = tokenPair('ur-new');
    const pins = servePost('/auth/pin', { status: 'authenticated', tokens: fresh });
    await user.click(screen.getByRole('button', { name: 'Finish' }));

    await waitFor(() => expect(reloadApp).toHaveBeenCalledTimes(1));
    expect(pins).toEqual([{ verificationToken: 'vt-1', pin: '2580' }]);
    expect(stored(TOKENS_KEY)).toEqual(fresh);
  });

  it('leaves out a referral field holding only blanks, and shows a refusal in place', async () => {
    const { user } = await openSignIn();
    await fillPhoneStep(user, '   ');
    await user.click(screen.getByRole('checkbox', { name: /I have read and accept the/ }));
    const registrations = servePost(
      '/auth/register',
      {
        title: 'Conflict',
        status: 409,
        detail: 'An account with this phone number already exists.',
      },
      409,
    );
    await user.click(screen.getByRole('button', { name: 'Send verification code' }));

    expect(await screen.findByRole('alert')).toHaveTextContent(
      'An account with this phone number already exists.',
    );
    expect(registrations).toEqual([
      { phone: '+254711223344', fullName: 'Wanjiku Kamau', acceptTerms: true },
    ]);
    expect(screen.getByLabelText('Full name')).toHaveValue('Wanjiku Kamau');
  });
});

describe('PIN reset', () => {
  it('resets by SMS code and starts again signed in', async () => {
    const { user } = await openSignIn();
    await user.type(screen.getByLabelText('PIN'), '99');
    await user.click(screen.getByRole('button', { name: 'Forgot PIN?' }));

    expect(screen.getByRole('heading', { name: 'Reset your PIN' })).toBeInTheDocument();
    expect(
      screen.getByText('Enter your phone number and we’ll text you a reset code.'),
    ).toBeInTheDocument();
    const resets = servePost('/auth/pin/reset', { message: 'sent' });
    await user.type(screen.getByLabelText('Phone number'), '0700000010');
    await user.click(screen.getByRole('button', { name: 'Send reset code' }));

    const verifications = servePost('/auth/otp/verify', { verificationToken: 'vt-r' });
    await user.type(await screen.findByLabelText('Reset code'), '654321');
    await user.click(screen.getByRole('button', { name: 'Verify' }));
    expect(await screen.findByRole('heading', { name: 'Set a new PIN' })).toBeInTheDocument();
    // The PIN typed before "Forgot PIN?" was emptied.
    expect(screen.getByLabelText('New PIN')).toHaveValue('');

    const pins = servePost('/auth/pin', { tokens: tokenPair('ur-joseph') });
    await user.type(screen.getByLabelText('New PIN'), '8642');
    await user.click(screen.getByRole('button', { name: 'Save new PIN' }));

    await waitFor(() => expect(reloadApp).toHaveBeenCalled());
    expect(resets).toEqual([{ phone: '+254700000010' }]);
    expect(verifications).toEqual([
      { phone: '+254700000010', code: '654321', purpose: 'reset_pin' },
    ]);
    expect(pins).toEqual([{ verificationToken: 'vt-r', pin: '8642' }]);
  });

  it('goes back to sign-in mode with the error emptied', async () => {
    const { user } = await openSignIn();
    await user.click(screen.getByRole('button', { name: 'Forgot PIN?' }));
    servePost(
      '/auth/pin/reset',
      { title: 'Invalid', status: 422, errors: ['Enter a valid phone number.'] },
      422,
    );
    await user.type(screen.getByLabelText('Phone number'), '0700000010');
    await user.click(screen.getByRole('button', { name: 'Send reset code' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Enter a valid phone number.');

    await user.click(screen.getByRole('button', { name: 'Back to sign in' }));
    expect(screen.getByRole('heading', { name: 'Sign in to your account' })).toBeInTheDocument();
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
  });
});

describe('a pending purchase', () => {
  it.each([
    [
      { itemId: 'item-1', source: 'hq', name: 'Solar lamp', kioskId: null },
      'Sign in to continue to “Solar lamp”',
    ],
    [
      { itemId: 'item-1', source: 'local', name: '', kioskId: 'k1' },
      'Sign in to continue your purchase',
    ],
  ])('is named above the form and stays stored', async (purchase, line) => {
    sessionStorage.setItem('tw_buy_link', JSON.stringify(purchase));
    const { user } = await openSignIn();
    expect(screen.getByText(line)).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Forgot PIN?' }));
    expect(screen.queryByText(line)).not.toBeInTheDocument();
    expect(sessionStorage.getItem('tw_buy_link')).not.toBeNull();
  });
});
