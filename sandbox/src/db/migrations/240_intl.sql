-- Buying and sending across borders: the countries with an international logistics partner,
-- the shopping platforms and warehouses there, the consumer's requests, the local-leg quotes of
-- parcels sent abroad, and the partner's invoices.

CREATE TABLE intl_countries (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  phone_code TEXT NOT NULL,
  currency TEXT NOT NULL,
  -- KES for one unit of the country's currency
  fx_rate REAL NOT NULL,
  position INTEGER NOT NULL DEFAULT 0
);

-- One logistics partner per country; it has a processing centre here when it takes parcels abroad.
CREATE TABLE intl_partners (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  country_id TEXT NOT NULL REFERENCES intl_countries (id) ON DELETE CASCADE,
  processing_neighborhood_id TEXT REFERENCES neighborhoods (id),
  processing_address TEXT,
  -- KES per kilogram of the international leg, for the invoices the sandbox makes
  intl_per_kg REAL NOT NULL DEFAULT 1500
);

CREATE TABLE intl_platforms (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  country_id TEXT NOT NULL REFERENCES intl_countries (id) ON DELETE CASCADE,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE intl_warehouses (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  address TEXT NOT NULL,
  country_id TEXT NOT NULL REFERENCES intl_countries (id) ON DELETE CASCADE,
  partner_id TEXT NOT NULL REFERENCES intl_partners (id) ON DELETE CASCADE,
  position INTEGER NOT NULL DEFAULT 0
);

-- The price of the local leg to a partner's processing centre, kept 30 minutes.
CREATE TABLE intl_quotes (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  country_id TEXT NOT NULL REFERENCES intl_countries (id),
  partner_id TEXT NOT NULL REFERENCES intl_partners (id),
  origin_neighborhood_id TEXT NOT NULL REFERENCES neighborhoods (id),
  tier_id TEXT NOT NULL REFERENCES parcel_service_tiers (id),
  size TEXT NOT NULL,
  weight REAL NOT NULL,
  condition TEXT NOT NULL,
  base REAL NOT NULL,
  condition_surcharge REAL NOT NULL,
  price REAL NOT NULL,
  eta_minutes INTEGER NOT NULL,
  used INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);

CREATE TABLE intl_requests (
  id TEXT PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  type TEXT NOT NULL CHECK (type IN ('buy_for_me', 'send_to_me', 'send_abroad')),
  status TEXT NOT NULL,
  country_id TEXT NOT NULL REFERENCES intl_countries (id),
  partner_id TEXT NOT NULL REFERENCES intl_partners (id),
  platform_id TEXT REFERENCES intl_platforms (id),
  product_url TEXT,
  warehouse_id TEXT REFERENCES intl_warehouses (id),
  sender_name TEXT,
  sender_email TEXT,
  sender_phone TEXT,
  dest_neighborhood_id TEXT REFERENCES neighborhoods (id),
  delivery_address TEXT,
  recipient_name TEXT,
  recipient_phone TEXT,
  recipient_email TEXT,
  recipient_address TEXT,
  contents TEXT,
  weight REAL,
  local_parcel_id TEXT REFERENCES parcels (id) ON DELETE SET NULL,
  dropoff_mode TEXT,
  dropoff_kiosk_id TEXT REFERENCES organisations (id),
  parcel_image_url TEXT,
  contains_batteries INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX intl_requests_user ON intl_requests (user_id, created_at);

CREATE TABLE intl_invoices (
  id TEXT PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  request_id TEXT NOT NULL UNIQUE REFERENCES intl_requests (id) ON DELETE CASCADE,
  status TEXT NOT NULL CHECK (status IN ('pending', 'paid')),
  product_cost REAL NOT NULL DEFAULT 0,
  intl_delivery_cost REAL NOT NULL DEFAULT 0,
  local_delivery_cost REAL NOT NULL DEFAULT 0,
  forex_surcharge REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL,
  fx_rate REAL NOT NULL,
  currency TEXT NOT NULL,
  -- how the customer last asked to pay, and to which phone; null until asked
  pay_mode TEXT,
  payment_phone TEXT,
  paid_at INTEGER,
  created_at INTEGER NOT NULL
);
