import { organisations } from '../personas';
import type { SeedScenario } from '../scenario';

// A counter's own settings: Amina's Duka trades on a day-by-day week; Hassan's Corner Shop
// still has one set of hours for every day.

/** Amina's week, Sunday first: [opens, closes] or null when closed. */
export const aminasWeek: ReadonlyArray<readonly [string, string] | null> = [
  ['10:00', '16:00'],
  ['07:00', '21:00'],
  ['07:00', '21:00'],
  ['07:00', '21:00'],
  ['07:00', '21:00'],
  ['07:00', '22:00'],
  ['08:00', '22:00'],
];

export const counterSettingsScenario: SeedScenario = {
  name: 'counter-settings',
  description: "Opening hours of Amina's Duka",
  seed({ db }) {
    const insert = db.prepare(
      'INSERT INTO kiosk_opening_hours (org_id, weekday, closed, opens, closes) VALUES (?, ?, ?, ?, ?)',
    );
    aminasWeek.forEach((times, weekday) => {
      insert.run(
        organisations.aminasDuka.id,
        weekday,
        times ? 0 : 1,
        times?.[0] ?? null,
        times?.[1] ?? null,
      );
    });
  },
};
