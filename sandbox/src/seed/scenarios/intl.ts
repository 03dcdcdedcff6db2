import { personas } from '../personas';
import type { SeedScenario } from '../scenario';

/** Codes the README and the tests refer to. */
export const intlSeeds = {
  /** Cynthia's buy-for-me request, priced and waiting for her to pay. */
  invoicedRequest: 'IR-SHOES1',
  pendingInvoice: 'INV-SHOES1',
  /** Her send-to-me request from the UK, already delivered and paid. */
  deliveredRequest: 'IR-BOOKS2',
  paidInvoice: 'INV-BOOKS2',
  /** Her fresh buy-for-me request the partner has not priced yet. */
  requestedRequest: 'IR-WATCH3',
} as const;

const DAY = 24 * 60 * 60 * 1000;

export const intlScenario: SeedScenario = {
  name: 'intl',
  description:
    'International partners in the USA, the UK, China and the UAE (parcels abroad go through processing centres in Westlands and the CBD; China takes none); Cynthia has a priced buy-for-me request waiting for payment, a delivered send-to-me request and one not yet priced.',
  seed({ db, now }) {
    const countryRow = db.prepare(
      'INSERT INTO intl_countries (id, name, phone_code, currency, fx_rate, position) VALUES (?, ?, ?, ?, ?, ?)',
    );
    countryRow.run('ic-us', 'United States', '+1', 'USD', 129.5, 0);
    countryRow.run('ic-uk', 'United Kingdom', '+44', 'GBP', 163.2, 1);
    countryRow.run('ic-cn', 'China', '+86', 'CNY', 17.9, 2);
    countryRow.run('ic-ae', 'United Arab Emirates', '+971', 'AED', 35.3, 3);

    const partner = db.prepare(
      'INSERT INTO intl_partners (id, name, country_id, processing_neighborhood_id, processing_address, intl_per_kg) VALUES (?, ?, ?, ?, ?, ?)',
    );
    partner.run(
      'ip-atlantic',
      'Atlantic Cargo Link',
      'ic-us',
      'nb-westlands',
      'Mpaka Rd, Unit 7',
      1850,
    );
    partner.run(
      'ip-thames',
      'Thames Parcel Express',
      'ic-uk',
      'nb-cbd',
      'Moi Avenue, Jubilee House',
      1700,
    );
    partner.run('ip-silkroad', 'Silk Road Freight', 'ic-cn', null, null, 900);
    partner.run('ip-gulf', 'Gulf Bridge Shipping', 'ic-ae', 'nb-westlands', null, 1100);

    const platform = db.prepare(
      'INSERT INTO intl_platforms (id, name, country_id, position) VALUES (?, ?, ?, ?)',
    );
    platform.run('pl-amazon-us', 'Amazon', 'ic-us', 0);
    platform.run('pl-ebay-us', 'eBay', 'ic-us', 1);
    platform.run('pl-amazon-uk', 'Amazon', 'ic-uk', 0);
    platform.run('pl-aliexpress', 'AliExpress', 'ic-cn', 0);
    platform.run('pl-noon', 'Noon', 'ic-ae', 0);

    const warehouse = db.prepare(
      'INSERT INTO intl_warehouses (id, name, address, country_id, partner_id, position) VALUES (?, ?, ?, ?, ?, ?)',
    );
    warehouse.run(
      'iw-delaware',
      'Delaware hub',
      '120 Commerce Dr, New Castle, DE 19720',
      'ic-us',
      'ip-atlantic',
      0,
    );
    warehouse.run(
      'iw-houston',
      'Houston hub',
      '8800 Harwin Dr, Houston, TX 77036',
      'ic-us',
      'ip-atlantic',
      1,
    );
    warehouse.run(
      'iw-heathrow',
      'Heathrow depot',
      'Unit 4, Bath Rd, Hounslow TW6 2AQ',
      'ic-uk',
      'ip-thames',
      0,
    );
    warehouse.run(
      'iw-guangzhou',
      'Guangzhou depot',
      '88 Huangpu Ave, Guangzhou',
      'ic-cn',
      'ip-silkroad',
      0,
    );

    const cynthia = personas.consumer.userId;
    const request = db.prepare(
      `INSERT INTO intl_requests (id, code, user_id, type, status, country_id, partner_id, platform_id, product_url,
         warehouse_id, sender_name, sender_email, dest_neighborhood_id, delivery_address, weight, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    const address = 'Argwings Kodhek Rd, Rose Court apt 4B';
    request.run(
      'ir-shoes',
      intlSeeds.invoicedRequest,
      cynthia,
      'buy_for_me',
      'invoiced',
      'ic-us',
      'ip-atlantic',
      'pl-amazon-us',
      'https://www.amazon.com/dp/B0SHOES123',
      null,
      null,
      null,
      'nb-kilimani',
      address,
      1.5,
      now - 3 * DAY,
    );
    request.run(
      'ir-books',
      intlSeeds.deliveredRequest,
      cynthia,
      'send_to_me',
      'delivered',
      'ic-uk',
      'ip-thames',
      null,
      null,
      'iw-heathrow',
      'Grace Wanjiru',
      'grace@example.co.uk',
      'nb-kilimani',
      address,
      3,
      now - 20 * DAY,
    );
    request.run(
      'ir-watch',
      intlSeeds.requestedRequest,
      cynthia,
      'buy_for_me',
      'requested',
      'ic-ae',
      'ip-gulf',
      'pl-noon',
      'https://www.noon.com/uae-en/smart-watch/N123/p',
      null,
      null,
      null,
      'nb-kilimani',
      address,
      null,
      now - DAY,
    );
    const invoice = db.prepare(
      `INSERT INTO intl_invoices (id, code, request_id, status, product_cost, intl_delivery_cost, local_delivery_cost,
         forex_surcharge, total, fx_rate, currency, pay_mode, paid_at, created_at)
       VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
    );
    invoice.run(
      'ii-shoes',
      intlSeeds.pendingInvoice,
      'ir-shoes',
      'pending',
      9065,
      2775,
      350,
      296,
      12486,
      129.5,
      'USD',
      null,
      null,
      now - 2 * DAY,
    );
    invoice.run(
      'ii-books',
      intlSeeds.paidInvoice,
      'ir-books',
      'paid',
      0,
      5100,
      350,
      0,
      5450,
      163.2,
      'GBP',
      'stk',
      now - 15 * DAY,
      now - 16 * DAY,
    );
  },
};
