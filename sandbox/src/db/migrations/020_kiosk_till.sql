-- The counter's till: its settings, its own products and variants, sales, debts, till prompts,
-- and the customer side the till reads and settles (claimed deals, point redemptions, points).

CREATE TABLE kiosk_settings (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  code TEXT NOT NULL UNIQUE,
  paybill TEXT,
  paybill_account TEXT,
  till_prompts_enabled INTEGER NOT NULL DEFAULT 1,
  -- who carries the M-Pesa transaction fee of a till prompt: 'customer' or 'shop'
  prompt_fee_bearer TEXT NOT NULL DEFAULT 'shop' CHECK (prompt_fee_bearer IN ('customer', 'shop'))
);

CREATE TABLE local_products (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  category TEXT,
  description TEXT,
  price REAL NOT NULL CHECK (price >= 0),
  stock INTEGER NOT NULL DEFAULT 0 CHECK (stock >= 0),
  status TEXT NOT NULL DEFAULT 'active',
  image_url TEXT,
  weight_kg REAL NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL
);
CREATE INDEX local_products_org ON local_products (org_id, status, name);

CREATE TABLE local_variants (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL REFERENCES local_products (id) ON DELETE CASCADE,
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'retired')),
  -- JSON list of { typeId, valueId, value }; empty for the base variant of a one-form product
  options TEXT NOT NULL DEFAULT '[]',
  price_delta REAL NOT NULL DEFAULT 0,
  stock INTEGER NOT NULL DEFAULT 0 CHECK (stock >= 0),
  sku TEXT,
  barcode TEXT,
  image_url TEXT,
  position INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX local_variants_product ON local_variants (product_id, position);
CREATE INDEX local_variants_barcode ON local_variants (barcode);

CREATE TABLE kiosk_sales (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  -- the counter-wide key of the submission: a replay by any team member finds the sale
  idempotency_key TEXT,
  sold_by TEXT NOT NULL REFERENCES users (id),
  customer_phone TEXT,
  customer_user_id TEXT REFERENCES users (id),
  customer_name TEXT,
  payment_method TEXT NOT NULL,
  payments TEXT NOT NULL DEFAULT '[]',
  subtotal REAL NOT NULL,
  discount_total REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL,
  debt_amount REAL NOT NULL DEFAULT 0,
  points_awarded INTEGER NOT NULL DEFAULT 0,
  offline INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  recorded_at TEXT NOT NULL,
  sequence INTEGER NOT NULL,
  UNIQUE (org_id, idempotency_key)
);
CREATE INDEX kiosk_sales_org ON kiosk_sales (org_id, sequence);

CREATE TABLE kiosk_sale_items (
  id TEXT PRIMARY KEY,
  sale_id TEXT NOT NULL REFERENCES kiosk_sales (id) ON DELETE CASCADE,
  local_product_id TEXT NOT NULL REFERENCES local_products (id),
  variant_id TEXT REFERENCES local_variants (id),
  name TEXT NOT NULL,
  qty INTEGER NOT NULL,
  unit_price REAL NOT NULL,
  oversold INTEGER NOT NULL DEFAULT 0,
  position INTEGER NOT NULL
);
CREATE INDEX kiosk_sale_items_sale ON kiosk_sale_items (sale_id, position);

CREATE TABLE kiosk_debts (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  sale_id TEXT NOT NULL REFERENCES kiosk_sales (id) ON DELETE CASCADE,
  customer_phone TEXT NOT NULL,
  customer_name TEXT,
  amount REAL NOT NULL,
  balance REAL NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX kiosk_debts_org ON kiosk_debts (org_id, created_at);

-- Deals a consumer claimed for a product of this counter; used up by the sale that sells it.
CREATE TABLE kiosk_deal_claims (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  consumer_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  local_product_id TEXT NOT NULL REFERENCES local_products (id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  discount REAL NOT NULL CHECK (discount > 0),
  status TEXT NOT NULL DEFAULT 'claimed' CHECK (status IN ('claimed', 'used')),
  used_by_sale_id TEXT REFERENCES kiosk_sales (id)
);

-- Points a consumer chose to spend at this counter; applied by their next sale.
CREATE TABLE kiosk_point_redemptions (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  consumer_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  kes_value REAL NOT NULL CHECK (kes_value > 0),
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'applied')),
  applied_sale_id TEXT REFERENCES kiosk_sales (id)
);

-- Points the counter's sales awarded to consumers.
CREATE TABLE kiosk_points_awarded (
  sale_id TEXT PRIMARY KEY REFERENCES kiosk_sales (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  points INTEGER NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX kiosk_points_awarded_user ON kiosk_points_awarded (user_id);

CREATE TABLE kiosk_till_prompts (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  requested_by TEXT NOT NULL REFERENCES users (id),
  phone TEXT NOT NULL,
  amount REAL NOT NULL,
  transaction_fee REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL,
  status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'success', 'failed')),
  simulated INTEGER NOT NULL DEFAULT 1,
  mpesa_receipt TEXT,
  result_desc TEXT,
  created_at INTEGER NOT NULL,
  settled_at INTEGER
);
CREATE INDEX kiosk_till_prompts_org ON kiosk_till_prompts (org_id, created_at);
