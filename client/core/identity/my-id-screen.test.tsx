import { configure, screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { ApiClient } from '../api/api-client';
import { ApiError } from '../api/api-error';
import type { IdentityState } from './identity-api';
import { MyIdScreen } from './my-id-screen';

configure({ asyncUtilTimeout: 3000 });
vi.setConfig({ testTimeout: 15_000 });

let state: IdentityState;

beforeEach(() => {
  server.use(http.get(`${TEST_API_BASE}/me/identity`, () => HttpResponse.json({ data: state })));
});

function renderScreen() {
  const api = new ApiClient(TEST_API_BASE);
  const upload = vi.spyOn(api, 'upload');
  return { ...renderWithApp(<MyIdScreen />, { api }), upload };
}

const jpeg = (name: string) => new File(['jpeg bytes'], name, { type: 'image/jpeg' });

describe('My ID', () => {
  it('sends both pictures with the typed fields, then shows that it is with us', async () => {
    state = { status: 'not_submitted', documentName: 'AMINA WANJIRU', documentType: 'passport' };
    const { user, upload } = renderScreen();
    upload.mockImplementation(async () => {
      state = {
        status: 'pending',
        documentLabel: 'Passport',
        documentNumberMasked: '••••5678',
        submittedAt: '2026-03-02T08:00:00Z',
      };
      return state;
    });

    const send = await screen.findByRole('button', { name: 'Send for checking' });
    expect(screen.getByRole('button', { name: 'Passport' })).toHaveAttribute(
      'aria-pressed',
      'true',
    );
    expect(screen.getByLabelText('Name, exactly as the document reads it')).toHaveValue(
      'AMINA WANJIRU',
    );
    await user.type(screen.getByLabelText('Number on the document'), 'ak12');
    await user.upload(screen.getByLabelText('Your ID'), jpeg('id.jpg'));
    await user.upload(screen.getByLabelText('Selfie with it'), jpeg('me.jpg'));
    expect(await screen.findByText('Take your id again')).toBeInTheDocument();
    // four characters are not a document number yet
    expect(send).toBeDisabled();
    await user.type(screen.getByLabelText('Number on the document'), '5678');
    expect(screen.getByLabelText('Number on the document')).toHaveValue('AK125678');
    await user.click(send);

    expect(await screen.findByText(/With us for checking/)).toBeInTheDocument();
    expect(
      screen.getByText(/Passport ••••5678 · sent .*usually the same day\./),
    ).toBeInTheDocument();
    const [path, file, fields, files] = upload.mock.calls[0];
    expect(path).toBe('/me/identity');
    expect((file as File).name).toBe('id.jpg');
    expect(fields).toEqual({
      documentType: 'passport',
      documentNumber: 'AK125678',
      documentName: 'AMINA WANJIRU',
    });
    expect((files as Record<string, File>).selfie.name).toBe('me.jpg');
  });

  it('shows the reason of a refusal and a failed sending, and keeps the form', async () => {
    state = {
      status: 'rejected',
      rejectionReason: 'The selfie is blurred.',
      requestedAt: '2026-03-01T08:00:00Z',
      requestReason: 'Needed for parcel pickups.',
    };
    const { user, upload } = renderScreen();
    upload.mockRejectedValue(
      new ApiError(422, { type: 'x', title: 'Refused', status: 422, errors: ['Too dark.'] }),
    );
    expect(await screen.findByText('🪪 Tawindo has asked for your ID')).toBeInTheDocument();
    expect(screen.getByText('Needed for parcel pickups.')).toBeInTheDocument();
    expect(screen.getByText('The selfie is blurred.')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Send it again' }));
    await user.type(screen.getByLabelText('Number on the document'), '23456789');
    await user.type(screen.getByLabelText('Name, exactly as the document reads it'), 'AMINA');
    await user.upload(screen.getByLabelText('Your ID'), jpeg('id.jpg'));
    await user.upload(screen.getByLabelText('Selfie with it'), jpeg('me.jpg'));
    await user.click(await screen.findByRole('button', { name: 'Send for checking' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Too dark.');
    expect(screen.getByRole('button', { name: 'Send for checking' })).toBeEnabled();
  });

  it.each([
    [
      {
        status: 'pending',
        counterCheckedAt: '2026-02-01T10:00:00Z',
        documentLabel: 'National ID',
        documentNumberMasked: '••••789',
      },
      [
        /✅ Your ID has been checked/,
        /National ID ••••789 · checked in person on/,
        /fuller check that riders/,
      ],
    ],
    [
      {
        status: 'verified',
        documentLabel: 'National ID',
        documentNumberMasked: '••••789',
        reviewedAt: '2026-02-01T10:00:00Z',
      },
      [/Your identity is verified/, /National ID ••••789 · checked on/, /ask support to withdraw/],
    ],
  ])('status card for %j', async (identity, texts) => {
    state = identity;
    renderScreen();
    for (const text of texts) expect(await screen.findByText(text)).toBeInTheDocument();
    await waitFor(() =>
      expect(screen.queryByRole('button', { name: 'Send for checking' })).not.toBeInTheDocument(),
    );
  });
});
