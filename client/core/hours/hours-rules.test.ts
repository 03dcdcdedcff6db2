import { dayLine, openNowText, timesNote, workingWeek, type DayHours } from './hours-rules';

describe('day line', () => {
  it.each<[DayHours, string]>([
    [{ weekday: 0, closed: true, opens: '08:00', closes: '18:00' }, 'Closed'],
    [{ weekday: 1, allDay: true, opens: '00:00', closes: '00:00' }, 'Open 24 hours'],
    [{ weekday: 2, opens: '08:00', closes: '18:00' }, '08:00 – 18:00'],
    [{ weekday: 5, opens: '20:00', closes: '02:00', overnight: true }, '20:00 – 02:00 (next day)'],
  ])('%j reads %s', (day, line) => expect(dayLine(day)).toBe(line));
});

describe('open-now badge text', () => {
  it.each([
    [{ openNow: true, hoursLine: 'Open · closes 18:00' }, '🟢 Open · closes 18:00'],
    [{ openNow: false, hoursLine: 'Opens 08:00' }, '🔴 Opens 08:00'],
    // The platform cannot tell: no badge rather than a guess.
    [{ openNow: null, hoursLine: 'Opens 08:00' }, null],
    [{ openNow: true, hoursLine: '' }, null],
    [undefined, null],
  ])('%j → %s', (week, text) => expect(openNowText(week)).toBe(text));
});

describe('working week', () => {
  it('fills the days an answer of five leaves out: Friday and Saturday open 08:00–18:00', () => {
    const days = [0, 1, 2, 3, 4].map((weekday) => ({
      weekday,
      closed: weekday === 0,
      opens: '09:00',
      closes: '17:00',
    }));
    const week = workingWeek(days);
    expect(week.slice(5)).toEqual([
      { weekday: 5, day: '', closed: false, opens: '08:00', closes: '18:00' },
      { weekday: 6, day: '', closed: false, opens: '08:00', closes: '18:00' },
    ]);
  });

  it('keys each day by its weekday, so a missing middle day shifts nothing', () => {
    // Wednesday is missing; Thursday's late hours must stay on Thursday.
    const week = workingWeek([
      { weekday: 0, day: 'Sunday', closed: true },
      { weekday: 1, day: 'Monday', opens: '07:00', closes: '19:00' },
      { weekday: 2, day: 'Tuesday', opens: '07:00', closes: '19:00' },
      { weekday: 4, day: 'Thursday', opens: '10:00', closes: '22:00' },
      { weekday: 5, day: 'Friday', opens: '07:00', closes: '19:00' },
      { weekday: 6, day: 'Saturday', closed: true },
    ]);
    expect(week.map((day) => [day.weekday, day.closed, day.opens, day.closes])).toEqual([
      [0, true, '08:00', '18:00'],
      [1, false, '07:00', '19:00'],
      [2, false, '07:00', '19:00'],
      [3, false, '08:00', '18:00'],
      [4, false, '10:00', '22:00'],
      [5, false, '07:00', '19:00'],
      [6, true, '08:00', '18:00'],
    ]);
  });

  it('defaults to Sunday closed and every other day open when there is no answer', () => {
    expect(workingWeek(undefined).map((day) => day.closed)).toEqual([
      true,
      false,
      false,
      false,
      false,
      false,
      false,
    ]);
  });
});

describe('times note', () => {
  it.each([
    ['22:00', '06:00', 'Runs past midnight into the next day.'],
    ['09:00', '09:00', 'Open 24 hours.'],
    ['08:00', '18:00', null],
  ])('%s to %s → %s', (opens, closes, note) => expect(timesNote({ opens, closes })).toBe(note));
});
