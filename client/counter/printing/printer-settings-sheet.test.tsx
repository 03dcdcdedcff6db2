import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { HostPrinting } from './host-printing';
import { PrinterSettingsSheet } from './printer-settings-sheet';
import { PAPER_KEY, PRINTER_KEY } from './printer-settings';
import { useTillPrinter } from './use-till-printer';

function Till({ host }: { host: HostPrinting | null }) {
  const printer = useTillPrinter(host);
  return <PrinterSettingsSheet open onClose={() => {}} printer={printer} />;
}

function host(overrides: Partial<HostPrinting> = {}): HostPrinting {
  return {
    listPrinters: vi.fn(async () => ['POS-80', 'Office LaserJet']),
    printRaw: vi.fn(async () => true),
    printTcp: vi.fn(async () => true),
    ...overrides,
  };
}

describe('printer settings sheet', () => {
  it('in a browser offers only the print dialog and says why', async () => {
    render(<Till host={null} />);
    expect(screen.getByRole('dialog', { name: 'Receipt printer' })).toBeInTheDocument();
    expect(screen.getByText(/which can only print through this computer’s own/)).toBeVisible();
    expect(screen.getAllByRole('radio', { name: /print dialog|POS/ })).toHaveLength(1);
    expect(screen.queryByText('A printer on the network')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Look again for printers' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Test drawer' })).toBeDisabled();
    expect(screen.getByText('Pick a printer above first')).toBeVisible();
  });

  it('chooses an installed printer, tests it and shows the success note', async () => {
    const user = userEvent.setup();
    const desktop = host();
    render(<Till host={desktop} />);
    await user.click(await screen.findByRole('radio', { name: /^POS-80/ }));
    expect(screen.getByRole('radio', { name: /^POS-80/ })).toBeChecked();
    expect(JSON.parse(localStorage.getItem(PRINTER_KEY)!)).toEqual({
      kind: 'system',
      name: 'POS-80',
    });

    await user.click(screen.getByRole('button', { name: 'Test drawer' }));
    expect(await screen.findByText('Sent. The drawer should have opened.')).toBeVisible();
    expect(desktop.printRaw).toHaveBeenCalledWith('POS-80', 'G3AAGfo=');

    await user.click(screen.getByRole('radio', { name: '58 mm' }));
    expect(localStorage.getItem(PAPER_KEY)).toBe('32');
    expect(screen.getByRole('radio', { name: '58 mm' })).toBeChecked();
  });

  it('sets a network printer from the typed address, keeping only digits in the port', async () => {
    const user = userEvent.setup();
    render(<Till host={host()} />);
    const use = screen.getByRole('button', { name: 'Use this printer' });
    expect(use).toBeDisabled();
    await user.type(screen.getByPlaceholderText('192.168.1.50'), '  10.0.0.9 ');
    const port = screen.getByRole('textbox', { name: 'Port' });
    await user.clear(port);
    await user.type(port, '91a0-1');
    expect(port).toHaveValue('9101');
    await user.click(use);
    expect(screen.getByRole('button', { name: 'Using 10.0.0.9:9101' })).toBeVisible();
    expect(JSON.parse(localStorage.getItem(PRINTER_KEY)!)).toEqual({
      kind: 'network',
      host: '10.0.0.9',
      port: 9101,
    });
    // An emptied port means the usual one.
    await user.clear(port);
    await user.click(screen.getByRole('button', { name: 'Using 10.0.0.9:9101' }));
    expect(screen.getByRole('button', { name: 'Using 10.0.0.9:9100' })).toBeVisible();
  });

  it('shows the host error at the top, disables both tests while one runs', async () => {
    localStorage.setItem(
      PRINTER_KEY,
      JSON.stringify({ kind: 'network', host: '10.0.0.9', port: 9100 }),
    );
    let fail: (text: string) => void = () => {};
    const desktop = host({
      printTcp: vi.fn(() => new Promise((_, reject) => (fail = reject))),
    });
    const user = userEvent.setup();
    render(<Till host={desktop} />);
    // Opening fills the fields from the current network target.
    expect(screen.getByPlaceholderText('192.168.1.50')).toHaveValue('10.0.0.9');
    await user.click(screen.getByRole('button', { name: 'Test print' }));
    expect(screen.getByRole('button', { name: 'Sending…' })).toBeDisabled();
    expect(screen.getByRole('button', { name: 'Test drawer' })).toBeDisabled();
    fail('could not reach the printer at 10.0.0.9:9100 — connection timed out');
    expect(await screen.findByRole('alert')).toHaveTextContent(
      'could not reach the printer at 10.0.0.9:9100 — connection timed out',
    );
    expect(screen.queryByRole('status')).toBeNull();
    await waitFor(() => expect(screen.getByRole('button', { name: 'Test print' })).toBeEnabled());
  });

  it('looks printers up again on request', async () => {
    let answer: (names: string[]) => void = () => {};
    const desktop = host({
      listPrinters: vi
        .fn()
        .mockResolvedValueOnce([])
        .mockImplementationOnce(() => new Promise((resolve) => (answer = resolve))),
    });
    const user = userEvent.setup();
    render(<Till host={desktop} />);
    await user.click(await screen.findByRole('button', { name: 'Look again for printers' }));
    expect(screen.getByRole('button', { name: 'Looking…' })).toBeDisabled();
    answer(['Kitchen 58']);
    expect(await screen.findByRole('radio', { name: /^Kitchen 58/ })).toBeVisible();
  });
});
