-- What a counter's home reads besides its till: customer orders and point redemption requests,
-- manufacturer promotions, the partner storefront and the shared restock cart, the retailer
-- agreement, licence clearance, bookable services, and wallets.

CREATE TABLE kiosk_orders (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  consumer_user_id TEXT REFERENCES users (id) ON DELETE SET NULL,
  consumer_name TEXT NOT NULL,
  consumer_phone TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN
    ('pending', 'processing', 'ready', 'dispatched', 'completed', 'declined', 'cancelled')),
  delivery_method TEXT NOT NULL CHECK (delivery_method IN ('delivery', 'pickup')),
  -- JSON list of { qty, itemName }
  items TEXT NOT NULL DEFAULT '[]',
  total REAL NOT NULL,
  delivery_address TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX kiosk_orders_org ON kiosk_orders (org_id, status, created_at);

-- Points a consumer asks to spend at the counter (some are catalogue gifts to hand over).
CREATE TABLE kiosk_redemption_requests (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  consumer_user_id TEXT REFERENCES users (id) ON DELETE SET NULL,
  consumer_name TEXT NOT NULL,
  consumer_phone TEXT NOT NULL,
  channel TEXT NOT NULL CHECK (channel IN ('points', 'catalog')),
  catalog_item_name TEXT,
  points INTEGER NOT NULL CHECK (points > 0),
  kes_value REAL NOT NULL CHECK (kes_value >= 0),
  status TEXT NOT NULL CHECK (status IN ('pending', 'approved', 'declined')),
  created_at TEXT NOT NULL
);
CREATE INDEX kiosk_redemption_requests_org ON kiosk_redemption_requests (org_id, status, created_at);

CREATE TABLE campaigns (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  manufacturer_name TEXT,
  end_date TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE campaign_products (
  id TEXT PRIMARY KEY,
  campaign_id TEXT NOT NULL REFERENCES campaigns (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  sku TEXT,
  category TEXT,
  description TEXT,
  image_url TEXT,
  batch_size INTEGER NOT NULL CHECK (batch_size > 0),
  retailer_cashback_per_batch REAL NOT NULL DEFAULT 0,
  points_per_unit INTEGER NOT NULL DEFAULT 0,
  position INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX campaign_products_campaign ON campaign_products (campaign_id, position);

-- The partners' wholesale products every counter may order.
CREATE TABLE hq_products (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  category TEXT,
  description TEXT,
  image_url TEXT,
  price REAL NOT NULL CHECK (price >= 0),
  points_per_unit INTEGER,
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'inactive')),
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE hq_product_variants (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL REFERENCES hq_products (id) ON DELETE CASCADE,
  -- JSON list of { value }
  options TEXT NOT NULL,
  price REAL NOT NULL CHECK (price >= 0),
  -- units left; null when not limited
  max_qty INTEGER,
  position INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX hq_product_variants_product ON hq_product_variants (product_id, position);

-- One restock cart per counter, filled by the whole team.
CREATE TABLE kiosk_hq_cart_items (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  product_id TEXT NOT NULL REFERENCES hq_products (id) ON DELETE CASCADE,
  -- '' for a product without variants, so the pair stays unique
  variant_id TEXT NOT NULL DEFAULT '',
  qty INTEGER NOT NULL CHECK (qty > 0),
  added_by TEXT NOT NULL REFERENCES users (id),
  added_at TEXT NOT NULL,
  UNIQUE (org_id, product_id, variant_id)
);

-- The retailer agreement's versions; the newest is the one to accept.
CREATE TABLE retailer_agreement_versions (
  version TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  summary TEXT NOT NULL,
  -- JSON list of { title, items }
  sections TEXT NOT NULL,
  published_at TEXT NOT NULL
);

CREATE TABLE kiosk_agreement_acceptances (
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  version TEXT NOT NULL REFERENCES retailer_agreement_versions (version),
  accepted_by TEXT NOT NULL REFERENCES users (id),
  accepted_at TEXT NOT NULL,
  PRIMARY KEY (org_id, version)
);

CREATE TABLE kiosk_compliance (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  applies INTEGER NOT NULL,
  cleared INTEGER NOT NULL,
  hold TEXT CHECK (hold IN ('all', 'controlled')),
  -- JSON list of { message }
  blockers TEXT NOT NULL DEFAULT '[]',
  category_name TEXT NOT NULL,
  category_icon TEXT NOT NULL,
  license_note TEXT
);

CREATE TABLE kiosk_services_settings (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  enabled INTEGER NOT NULL,
  message TEXT,
  capacity INTEGER NOT NULL DEFAULT 1,
  buffer_minutes INTEGER NOT NULL DEFAULT 0,
  lead_minutes INTEGER NOT NULL DEFAULT 60
);

CREATE TABLE kiosk_services (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  duration_minutes INTEGER NOT NULL,
  price REAL NOT NULL,
  deposit_percent INTEGER NOT NULL DEFAULT 30,
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'inactive')),
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE kiosk_bookings (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  service_id TEXT NOT NULL REFERENCES kiosk_services (id) ON DELETE CASCADE,
  code TEXT NOT NULL,
  starts_at TEXT NOT NULL,
  ends_at TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN
    ('held', 'confirmed', 'completed', 'cancelled', 'no_show', 'rebooked')),
  customer_name TEXT NOT NULL,
  customer_phone TEXT NOT NULL,
  customer_note TEXT,
  deposit_amount REAL NOT NULL,
  balance_due REAL NOT NULL,
  hold_expires_at TEXT
);
CREATE INDEX kiosk_bookings_org ON kiosk_bookings (org_id, starts_at);

-- A counter's wallet belongs to its organisation; everyone else's to the user.
CREATE TABLE wallets (
  owner_id TEXT PRIMARY KEY,
  available REAL NOT NULL DEFAULT 0
);
