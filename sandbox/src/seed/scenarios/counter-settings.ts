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

const REGIONS = [
  ['region-nairobi', 'Nairobi'],
  ['region-kiambu', 'Kiambu'],
  ['region-machakos', 'Machakos'],
  ['region-nakuru', 'Nakuru'],
] as const;

/** Towns with their county; the first three make Nairobi county. */
export const TOWNS = [
  ['town-nairobi', 'Nairobi', 'region-nairobi'],
  ['town-kasarani', 'Kasarani', 'region-nairobi'],
  ['town-embakasi', 'Embakasi', 'region-nairobi'],
  ['town-thika', 'Thika', 'region-kiambu'],
  ['town-ruiru', 'Ruiru', 'region-kiambu'],
  ['town-kiambu', 'Kiambu', 'region-kiambu'],
  ['town-machakos', 'Machakos', 'region-machakos'],
  ['town-athi-river', 'Athi River', 'region-machakos'],
  ['town-nakuru', 'Nakuru', 'region-nakuru'],
] as const;

export const PLANS = [
  ['plan-storage-100', 'storage', 'Shelf 100', 100, 300, 'month'],
  ['plan-team-2', 'team', 'Two more hands', 2, 250, 'month'],
  ['plan-territory-1', 'territory', 'One more town', 1, 500, 'month'],
  ['plan-territory-3', 'territory', 'Three towns', 3, 1200, 'month'],
] as const;

export const counterSettingsScenario: SeedScenario = {
  name: 'counter-settings',
  description: "Opening hours of Amina's Duka; counties, towns and subscription plans",
  seed({ db }) {
    const insert = db.prepare(
      'INSERT INTO kiosk_opening_hours (org_id, weekday, closed, opens, closes) VALUES (?, ?, ?, ?, ?)',
    );
    const region = db.prepare('INSERT INTO regions (id, name) VALUES (?, ?)');
    for (const [id, name] of REGIONS) region.run(id, name);
    const town = db.prepare(
      'INSERT INTO towns (id, name, region_id, position) VALUES (?, ?, ?, ?)',
    );
    TOWNS.forEach(([id, name, regionId], position) => town.run(id, name, regionId, position));
    const plan = db.prepare(
      'INSERT INTO subscription_plans (id, kind, name, units, price, billing_period, position) VALUES (?, ?, ?, ?, ?, ?, ?)',
    );
    PLANS.forEach((row, position) => plan.run(...row, position));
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
