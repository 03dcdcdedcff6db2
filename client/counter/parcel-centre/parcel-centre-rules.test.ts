import { openDaysLine } from './parcel-centre-rules';

describe('the application sheet’s opening hours line', () => {
  it.each([
    ['no week loaded yet', undefined, ''],
    ['every day closed', { days: [{ weekday: 0, closed: true }] }, 'Closed all week'],
    [
      'open days Monday first, with overnight and all-day hours',
      {
        days: [
          { weekday: 0, opens: '10:00', closes: '14:00' },
          { weekday: 1, opens: '07:30', closes: '19:00' },
          { weekday: 2, closed: true },
          { weekday: 5, opens: '18:00', closes: '02:00', overnight: true },
          { weekday: 6, allDay: true },
        ],
      },
      'Mon 07:30 – 19:00 · Fri 18:00 – 02:00 (next day) · Sat Open 24 hours · Sun 10:00 – 14:00',
    ],
  ])('%s', (_case, week, line) => {
    expect(openDaysLine(week)).toBe(line);
  });
});
