import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { ConnectivityBanner } from './connectivity-banner';
import { DesktopFrame } from './desktop-frame';
import { FormatSwitch } from './format-switch';
import { LAYOUT_FORMAT_KEY, LayoutFormatProvider, layoutFor } from './layout-format';
import { PhoneFrame } from './phone-frame';

function setWidth(width: number) {
  act(() => {
    window.innerWidth = width;
    window.dispatchEvent(new Event('resize'));
  });
}

describe('layoutFor', () => {
  it.each([
    [800, 'desktop', { offered: false, desktop: false, rail: false }],
    [1024, 'desktop', { offered: true, desktop: true, rail: false }],
    [1100, 'desktop', { offered: true, desktop: true, rail: false }],
    [1280, 'desktop', { offered: true, desktop: true, rail: true }],
    [1300, 'mobile', { offered: true, desktop: false, rail: false }],
  ] as const)('%i px with %s', (width, format, expected) => {
    expect(layoutFor(width, format)).toEqual(expected);
  });
});

describe('frames in the layout context', () => {
  const original = window.innerWidth;
  afterEach(() => setWidth(original));

  function Desktop() {
    return (
      <LayoutFormatProvider>
        <DesktopFrame
          sections={[
            {
              label: 'Shop',
              entries: [
                { key: 'sell', label: 'Sell', icon: 'cart' },
                { key: 'orders', label: 'Orders', icon: 'receipt', badge: 14 },
              ],
            },
          ]}
          active="sell"
          onNavigate={() => {}}
          panel={<p>Today&apos;s takings</p>}
          navFooter={<FormatSwitch />}
        >
          <p>Till</p>
        </DesktopFrame>
      </LayoutFormatProvider>
    );
  }

  it('shows the right panel from 1280 px and marks the root element with the format', () => {
    setWidth(1100);
    render(<Desktop />);
    expect(screen.queryByText("Today's takings")).not.toBeInTheDocument();
    expect(document.documentElement.dataset.format).toBe('desktop');
    setWidth(1300);
    expect(screen.getByText("Today's takings")).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Sell' })).toHaveAttribute('aria-current', 'page');
    expect(screen.getByRole('button', { name: 'Orders, 9+' })).toBeInTheDocument();
    setWidth(900);
    expect(document.documentElement.dataset.format).toBe('mobile');
  });

  it('stores the chosen format; the phone frame offers the way back to the desktop layout', async () => {
    const user = userEvent.setup();
    setWidth(1300);
    render(
      <LayoutFormatProvider>
        <FormatSwitch />
        <PhoneFrame aside={<p>Look around for free.</p>}>
          <p>Sign in</p>
        </PhoneFrame>
      </LayoutFormatProvider>,
    );
    expect(screen.getByText('Look around for free.')).toBeInTheDocument();
    expect(
      screen.queryByRole('button', { name: '⤢ Use the desktop layout' }),
    ).not.toBeInTheDocument();
    await user.click(screen.getByRole('radio', { name: 'Mobile' }));
    expect(localStorage.getItem(LAYOUT_FORMAT_KEY)).toBe('mobile');
    expect(document.documentElement.dataset.format).toBe('mobile');
    await user.click(screen.getByRole('button', { name: '⤢ Use the desktop layout' }));
    expect(localStorage.getItem(LAYOUT_FORMAT_KEY)).toBe('desktop');
    expect(screen.getByRole('radio', { name: 'Desktop' })).toHaveAttribute('aria-checked', 'true');
  });

  it('offers no format switch, side panel or desktop button on a narrow window', () => {
    setWidth(800);
    localStorage.setItem(LAYOUT_FORMAT_KEY, 'mobile');
    render(
      <LayoutFormatProvider>
        <FormatSwitch />
        <PhoneFrame aside={<p>Look around for free.</p>}>x</PhoneFrame>
      </LayoutFormatProvider>,
    );
    expect(screen.queryByRole('radiogroup')).not.toBeInTheDocument();
    expect(screen.queryByText('Look around for free.')).not.toBeInTheDocument();
    expect(screen.queryByRole('button')).not.toBeInTheDocument();
  });
});

describe('ConnectivityBanner', () => {
  let online = true;
  beforeEach(() => {
    online = true;
    vi.spyOn(navigator, 'onLine', 'get').mockImplementation(() => online);
  });
  afterEach(() => {
    vi.restoreAllMocks();
    vi.useRealTimers();
  });

  function goOnline(value: boolean) {
    act(() => {
      online = value;
      window.dispatchEvent(new Event(value ? 'online' : 'offline'));
    });
  }

  it('is hidden online, red offline, and green "Back online" for 2.5 s after', () => {
    vi.useFakeTimers();
    render(<ConnectivityBanner />);
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
    goOnline(false);
    expect(screen.getByRole('status')).toHaveTextContent('No Internet Connection');
    goOnline(true);
    expect(screen.getByRole('status')).toHaveTextContent('Back online');
    act(() => vi.advanceTimersByTime(2400));
    expect(screen.getByRole('status')).toHaveTextContent('Back online');
    act(() => vi.advanceTimersByTime(100));
    expect(screen.queryByRole('status')).not.toBeInTheDocument();
  });
});
