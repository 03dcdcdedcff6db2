import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { ApiClient } from '../api/api-client';

// The desktop program: the host's bridge answers save_file and show_message.
const invoke = vi.fn();
vi.mock('../startup/platform', () => ({
  isDesktopHost: true,
  hostBridge: () => ({ invoke, listen: vi.fn(), unlisten: vi.fn() }),
}));

const { downloadFile, plainFileName, saveFile } = await import('./file-saving');

beforeEach(() => invoke.mockReset());

describe('saving files in the desktop program', () => {
  it('hands the bytes to the host as base64 under a plain file name', async () => {
    invoke.mockResolvedValue(true);
    await expect(saveFile(new Blob(['hello']), '../../.bashrc')).resolves.toBe(true);
    expect(invoke).toHaveBeenCalledWith('save_file', { name: '.bashrc', data: 'aGVsbG8=' });
  });

  it.each([
    ['receipt.pdf', 'receipt.pdf'],
    ['C:\\Users\\x\\evil.exe', 'evil.exe'],
    ['/etc/passwd', 'passwd'],
    ['..', 'download'],
    ['folder/', 'download'],
    ['a\u0000b\u001f.txt', 'ab.txt'],
  ])('%j is saved as %j', (given, saved) => {
    expect(plainFileName(given)).toBe(saved);
  });

  it('downloads under the last segment of the path when the server names no file', async () => {
    invoke.mockResolvedValue(true);
    server.use(
      http.get(`${TEST_API_BASE}/me/statements/march.pdf`, () => new HttpResponse('%PDF')),
      http.get(`${TEST_API_BASE}/me/tickets/t1/pdf`, () =>
        HttpResponse.text('%PDF', {
          headers: { 'Content-Disposition': 'attachment; filename="../../ticket t1.pdf"' },
        }),
      ),
    );
    const api = new ApiClient(TEST_API_BASE);
    await expect(downloadFile(api, '/me/statements/march.pdf')).resolves.toBe(true);
    await downloadFile(api, '/me/tickets/t1/pdf');
    expect(invoke.mock.calls.map(([, args]) => (args as { name: string }).name)).toEqual([
      'march.pdf',
      'ticket t1.pdf',
    ]);
  });

  it('shows the host’s message box when the download fails', async () => {
    server.use(
      http.get(`${TEST_API_BASE}/gone.pdf`, () => new HttpResponse(null, { status: 404 })),
    );
    await expect(downloadFile(new ApiClient(TEST_API_BASE), '/gone.pdf')).resolves.toBe(false);
    expect(invoke).toHaveBeenCalledWith('show_message', {
      message: 'Could not download the file. Please try again.',
    });
  });
});
