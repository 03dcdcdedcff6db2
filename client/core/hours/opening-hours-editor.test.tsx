import { screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { NO_OPEN_DAY, OpeningHoursEditor } from './opening-hours-editor';

const PATH = '/kiosk/opening-hours';

function answer(days: unknown[]) {
  return http.get(`${TEST_API_BASE}${PATH}`, () =>
    HttpResponse.json({ data: { days, openNow: true, hoursLine: 'Open', source: 'week' } }),
  );
}

it('saves seven days in weekday order, with a missing middle day kept in its place', async () => {
  const saved: unknown[] = [];
  server.use(
    answer([
      { weekday: 0, day: 'Sunday', closed: true },
      { weekday: 1, day: 'Monday', opens: '07:00', closes: '19:00' },
      { weekday: 4, day: 'Thursday', opens: '10:00', closes: '22:00' },
    ]),
    http.put(`${TEST_API_BASE}${PATH}`, async ({ request }) => {
      saved.push(await request.json());
      return HttpResponse.json({ data: {} });
    }),
  );
  const { user } = renderWithApp(
    <OpeningHoursEditor path={PATH} cacheKey={['kiosk', 'opening-hours']} />,
  );
  await vi.waitFor(() => expect(screen.getByLabelText('Thursday opens')).toHaveValue('10:00'));
  await user.click(screen.getByRole('button', { name: 'Saturday: Open' }));
  await user.click(screen.getByRole('button', { name: 'Save opening hours' }));

  expect(await screen.findByText('Saved.')).toBeInTheDocument();
  expect(saved).toEqual([
    {
      days: [
        { weekday: 0, closed: true },
        { weekday: 1, opens: '07:00', closes: '19:00' },
        { weekday: 2, opens: '08:00', closes: '18:00' },
        { weekday: 3, opens: '08:00', closes: '18:00' },
        { weekday: 4, opens: '10:00', closes: '22:00' },
        { weekday: 5, opens: '08:00', closes: '18:00' },
        { weekday: 6, closed: true },
      ],
    },
  ]);
  // A change hides the mark again.
  await user.click(screen.getByRole('button', { name: 'Saturday: Closed' }));
  expect(screen.queryByText('Saved.')).not.toBeInTheDocument();
});

it('copies the first open day to every open day, and will not save a week with none open', async () => {
  server.use(answer([]));
  const { user } = renderWithApp(
    <OpeningHoursEditor path={PATH} cacheKey={['kiosk', 'opening-hours']} intro="Short intro" />,
  );
  expect(screen.getByText('Short intro')).toBeInTheDocument();
  const mondayOpens = screen.getByLabelText('Monday opens');
  await user.clear(mondayOpens);
  await user.type(mondayOpens, '0630');
  await user.click(screen.getByRole('button', { name: 'Use 06:30 – 18:00 on every open day' }));
  expect(screen.getByLabelText('Saturday opens')).toHaveValue('06:30');

  for (const day of ['Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday']) {
    await user.click(screen.getByRole('button', { name: `${day}: Open` }));
  }
  expect(screen.getByRole('alert')).toHaveTextContent(NO_OPEN_DAY);
  expect(screen.getByRole('button', { name: 'Save opening hours' })).toBeDisabled();
});

it('keeps the edits and shows the reason when the save fails', async () => {
  server.use(
    answer([]),
    http.put(`${TEST_API_BASE}${PATH}`, () =>
      HttpResponse.json({ title: 'Unprocessable', detail: 'Times must be HH:MM' }, { status: 422 }),
    ),
  );
  const { user } = renderWithApp(
    <OpeningHoursEditor path={PATH} cacheKey={['kiosk', 'opening-hours']} />,
  );
  await user.click(screen.getByRole('button', { name: 'Sunday: Closed' }));
  await user.click(screen.getByRole('button', { name: 'Save opening hours' }));
  expect(await screen.findByRole('alert')).toHaveTextContent('Times must be HH:MM');
  expect(screen.getByRole('button', { name: 'Sunday: Open' })).toBeInTheDocument();
});
