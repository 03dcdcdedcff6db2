-- What a deal offers beyond its price, for the catalogue deals and the partners' branch deals
-- alike: how it is taken, the cause it supports, its points and its picture.
CREATE TABLE deal_terms (
  deal_id TEXT PRIMARY KEY,
  partner_name TEXT,
  fulfilment TEXT NOT NULL DEFAULT 'outlet' CHECK (fulfilment IN ('outlet', 'delivery', 'both')),
  image_url TEXT,
  cause_id TEXT,
  cause_name TEXT,
  cause_amount REAL,
  points_awarded INTEGER,
  -- the shelf product a claim takes money off at a retailer, found there by name
  claim_product TEXT,
  position INTEGER NOT NULL DEFAULT 0
);

-- Which deal a counter's claim came from, so a customer claims a deal once per retailer.
ALTER TABLE kiosk_deal_claims ADD COLUMN deal_id TEXT;
ALTER TABLE kiosk_deal_claims ADD COLUMN claimed_at TEXT;

-- A deal delivery while its payment is outstanding. Once paid it becomes the branch's deal
-- order under the same id; a declined or cancelled payment never reaches the branch.
CREATE TABLE deal_checkouts (
  id TEXT PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  deal_id TEXT NOT NULL REFERENCES partner_deals (id),
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  dest_neighborhood_id TEXT NOT NULL REFERENCES neighborhoods (id),
  delivery_address TEXT,
  dest_lat REAL,
  dest_lng REAL,
  deal_price REAL NOT NULL,
  delivery_fee REAL NOT NULL,
  total REAL NOT NULL,
  pay_with TEXT NOT NULL CHECK (pay_with IN ('mpesa', 'card', 'points', 'split')),
  points_used INTEGER NOT NULL DEFAULT 0,
  provider TEXT NOT NULL DEFAULT 'mpesa' CHECK (provider IN ('mpesa', 'airtel')),
  mode TEXT NOT NULL CHECK (mode IN ('stk', 'card', 'settled')),
  phone TEXT,
  amount REAL NOT NULL,
  card_payment_id TEXT,
  status TEXT NOT NULL CHECK (status IN ('pending_payment', 'paid', 'declined', 'cancelled')),
  created_at TEXT NOT NULL
);
CREATE INDEX deal_checkouts_user ON deal_checkouts (user_id);

-- A customer's stars for an outlet they have bought from.
CREATE TABLE outlet_ratings (
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  stars INTEGER NOT NULL CHECK (stars BETWEEN 1 AND 5),
  comment TEXT,
  updated_at TEXT NOT NULL,
  PRIMARY KEY (org_id, user_id)
);

-- What the consumer storefront shows of a headquarters product beyond its wholesale price.
ALTER TABLE hq_products ADD COLUMN moq INTEGER;
ALTER TABLE hq_products ADD COLUMN images TEXT NOT NULL DEFAULT '[]';
ALTER TABLE hq_products ADD COLUMN buyer_requirement_ids TEXT NOT NULL DEFAULT '[]';
ALTER TABLE hq_products ADD COLUMN installments_enabled INTEGER NOT NULL DEFAULT 0;
ALTER TABLE hq_products ADD COLUMN is_bulk INTEGER NOT NULL DEFAULT 0;
ALTER TABLE hq_products ADD COLUMN intl_country TEXT;
ALTER TABLE hq_products ADD COLUMN cause_id TEXT;
ALTER TABLE hq_products ADD COLUMN cause_name TEXT;
ALTER TABLE hq_products ADD COLUMN cause_amount REAL;

-- Products offered together with another, at a together price ("Usually Bought Together").
CREATE TABLE hq_add_ons (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL REFERENCES hq_products (id) ON DELETE CASCADE,
  offered_product_id TEXT NOT NULL REFERENCES hq_products (id) ON DELETE CASCADE,
  price REAL NOT NULL CHECK (price >= 0),
  note TEXT,
  position INTEGER NOT NULL DEFAULT 0,
  UNIQUE (product_id, offered_product_id)
);
