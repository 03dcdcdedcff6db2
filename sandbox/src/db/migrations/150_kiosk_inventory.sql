-- A counter's catalogue work: what its own products carry besides the till's needs, the shop's
-- options, the shared catalogue and its categories, add-ons, stock adjustments and promo batches.

ALTER TABLE local_products ADD COLUMN customer_price REAL;
ALTER TABLE local_products ADD COLUMN catalog_product_id TEXT;
-- JSON lists: the photos after the main one, and the search tags
ALTER TABLE local_products ADD COLUMN images TEXT NOT NULL DEFAULT '[]';
ALTER TABLE local_products ADD COLUMN tags TEXT NOT NULL DEFAULT '[]';
ALTER TABLE local_products ADD COLUMN reserved_units INTEGER NOT NULL DEFAULT 0;
ALTER TABLE local_products ADD COLUMN moq INTEGER;
ALTER TABLE local_products ADD COLUMN low_stock_floor INTEGER;
ALTER TABLE local_products ADD COLUMN installments_enabled INTEGER NOT NULL DEFAULT 0;
ALTER TABLE local_products ADD COLUMN installment_min_first_percent INTEGER NOT NULL DEFAULT 30;
ALTER TABLE local_products ADD COLUMN installment_days INTEGER NOT NULL DEFAULT 30;
ALTER TABLE local_products ADD COLUMN is_controlled INTEGER NOT NULL DEFAULT 0;
ALTER TABLE local_products ADD COLUMN buyer_requirement_ids TEXT NOT NULL DEFAULT '[]';
ALTER TABLE local_products ADD COLUMN is_bulk INTEGER NOT NULL DEFAULT 0;
-- 'pending' while a product the counter created waits for the platform's review
ALTER TABLE local_products ADD COLUMN review_status TEXT;

-- Options belong to the shop, not to one product: "Size" is set up once.
CREATE TABLE kiosk_option_types (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX kiosk_option_types_org ON kiosk_option_types (org_id, position);

CREATE TABLE kiosk_option_values (
  id TEXT PRIMARY KEY,
  type_id TEXT NOT NULL REFERENCES kiosk_option_types (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX kiosk_option_values_type ON kiosk_option_values (type_id, position);

CREATE TABLE product_categories (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE kiosk_category_pins (
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  category_id TEXT NOT NULL REFERENCES product_categories (id) ON DELETE CASCADE,
  pinned_at TEXT NOT NULL,
  PRIMARY KEY (org_id, category_id)
);

-- The platform's curated products a counter adds prefilled.
CREATE TABLE kiosk_catalog_products (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  category TEXT,
  suggested_price REAL,
  image_url TEXT,
  weight_kg REAL,
  -- only this outlet may list it; null for everyone
  exclusive_org_id TEXT REFERENCES organisations (id) ON DELETE CASCADE,
  position INTEGER NOT NULL DEFAULT 0
);

-- Every change of a shelf count that is not a sale, with who made it and why.
CREATE TABLE kiosk_stock_ledger (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  product_id TEXT NOT NULL REFERENCES local_products (id) ON DELETE CASCADE,
  variant_id TEXT REFERENCES local_variants (id) ON DELETE SET NULL,
  qty INTEGER NOT NULL,
  type TEXT NOT NULL CHECK (type IN ('restock', 'damage', 'manual_correction', 'opening')),
  stock_after INTEGER NOT NULL,
  by_user_id TEXT REFERENCES users (id) ON DELETE SET NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX kiosk_stock_ledger_product ON kiosk_stock_ledger (product_id, created_at);

-- Products offered together at a lower price on a product's page.
CREATE TABLE kiosk_add_ons (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL REFERENCES local_products (id) ON DELETE CASCADE,
  offered_product_id TEXT REFERENCES local_products (id) ON DELETE SET NULL,
  -- the together price; null sells it at its own price
  price REAL,
  position INTEGER NOT NULL DEFAULT 0,
  UNIQUE (product_id, offered_product_id)
);

-- Promo stock a counter activated by redeeming manufacturer tokens.
CREATE TABLE kiosk_promo_batches (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  campaign_product_id TEXT NOT NULL REFERENCES campaign_products (id) ON DELETE CASCADE,
  units_total INTEGER NOT NULL CHECK (units_total > 0),
  units_remaining INTEGER NOT NULL CHECK (units_remaining >= 0),
  activated_at TEXT NOT NULL
);
CREATE INDEX kiosk_promo_batches_org ON kiosk_promo_batches (org_id, activated_at);

-- The law a buyer requirement rests on, shown in small print to the counter.
ALTER TABLE buyer_requirements ADD COLUMN legal_basis TEXT;
