import type { SeedScenario } from '../scenario';

// [code, name, dial code]; Kenya and its neighbours first, as most numbers come from there.
const COUNTRIES: [string, string, string][] = [
  ['KE', 'Kenya', '+254'],
  ['UG', 'Uganda', '+256'],
  ['TZ', 'Tanzania', '+255'],
  ['RW', 'Rwanda', '+250'],
  ['BI', 'Burundi', '+257'],
  ['SS', 'South Sudan', '+211'],
  ['ET', 'Ethiopia', '+251'],
  ['SO', 'Somalia', '+252'],
  ['CD', 'DR Congo', '+243'],
  ['NG', 'Nigeria', '+234'],
  ['GH', 'Ghana', '+233'],
  ['ZA', 'South Africa', '+27'],
  ['AE', 'United Arab Emirates', '+971'],
  ['SA', 'Saudi Arabia', '+966'],
  ['QA', 'Qatar', '+974'],
  ['IN', 'India', '+91'],
  ['CN', 'China', '+86'],
  ['GB', 'United Kingdom', '+44'],
  ['DE', 'Germany', '+49'],
  ['US', 'United States', '+1'],
  ['CA', 'Canada', '+1'],
];

// [code, symbol, flag, name, KES per unit]
const CURRENCIES: [string, string, string, string, number][] = [
  ['KES', 'KES', '🇰🇪', 'Kenyan Shilling', 1],
  ['USD', '$', '🇺🇸', 'US Dollar', 129.5],
  ['EUR', '€', '🇪🇺', 'Euro', 140.25],
  ['GBP', '£', '🇬🇧', 'British Pound', 164.8],
  ['AED', 'AED', '🇦🇪', 'UAE Dirham', 35.26],
  ['UGX', 'USh', '🇺🇬', 'Ugandan Shilling', 0.0352],
  ['TZS', 'TSh', '🇹🇿', 'Tanzanian Shilling', 0.0483],
];

// [code, name, icon]
const OUTLET_CATEGORIES: [string, string, string][] = [
  ['duka', 'Duka', '🏪'],
  ['supermarket', 'Supermarket', '🛒'],
  ['restaurant', 'Restaurant', '🍽️'],
  ['pharmacy', 'Pharmacy', '💊'],
  ['salon', 'Salon & barber', '💈'],
  ['hardware', 'Hardware', '🔧'],
  ['electronics', 'Electronics', '📱'],
  ['fashion', 'Fashion', '👗'],
];

export const referenceScenario: SeedScenario = {
  name: 'reference',
  description: 'countries with dial codes, display currencies with rates, outlet categories',
  seed({ db }) {
    const country = db.prepare(
      'INSERT INTO countries (code, name, phone_code, position) VALUES (?, ?, ?, ?)',
    );
    COUNTRIES.forEach(([code, name, phoneCode], position) =>
      country.run(code, name, phoneCode, position),
    );
    const currency = db.prepare(
      'INSERT INTO currencies (code, symbol, flag, name, rate, position) VALUES (?, ?, ?, ?, ?, ?)',
    );
    CURRENCIES.forEach(([code, symbol, flag, name, rate], position) =>
      currency.run(code, symbol, flag, name, rate, position),
    );
    const category = db.prepare(
      'INSERT INTO outlet_categories (code, name, icon, position) VALUES (?, ?, ?, ?)',
    );
    OUTLET_CATEGORIES.forEach(([code, name, icon], position) =>
      category.run(code, name, icon, position),
    );
  },
};
