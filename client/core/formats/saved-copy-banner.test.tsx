import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { SavedCopyBanner } from './saved-copy-banner';

describe('SavedCopyBanner', () => {
  afterEach(() => vi.useRealTimers());

  it.each([
    ['today: hour and minute', new Date(2025, 2, 12, 7, 5), '07:05'],
    ['another day: day and month too', new Date(2025, 2, 11, 18, 40), '11 Mar, 18:40'],
  ])('names the time of the copy %s', (_case, savedAt, time) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2025, 2, 12, 9, 0));
    render(<SavedCopyBanner savedAt={savedAt.getTime()} />);
    expect(screen.getByRole('status')).toHaveTextContent(
      `Offline — showing your saved copy from ${time}. It updates itself when you are back online.`,
    );
    expect(screen.queryByRole('button', { name: 'Retry' })).not.toBeInTheDocument();
  });

  it('offers Retry when the view passes a retry action', async () => {
    const retry = vi.fn();
    render(<SavedCopyBanner savedAt={new Date().toISOString()} onRetry={retry} />);
    await userEvent.click(screen.getByRole('button', { name: 'Retry' }));
    expect(retry).toHaveBeenCalledTimes(1);
  });
});
