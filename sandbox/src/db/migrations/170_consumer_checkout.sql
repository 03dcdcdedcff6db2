-- The consumer's checkout: saved delivery addresses, the orders a cart turns into (one per
-- outlet, one per warehouse shipment), what each order asks to be paid and how that went,
-- and the delivery groups that let one rider carry several orders.

CREATE TABLE consumer_addresses (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  label TEXT NOT NULL,
  address TEXT NOT NULL,
  neighborhood_id TEXT REFERENCES neighborhoods (id),
  lat REAL,
  lng REAL,
  is_default INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE INDEX consumer_addresses_user ON consumer_addresses (user_id, created_at);

-- Points an item can be bought for instead of cash, until the offer ends.
ALTER TABLE catalogue_items ADD COLUMN points_price INTEGER;
ALTER TABLE catalogue_items ADD COLUMN points_expires_at TEXT;
-- The ids of buyer requirements the item is sold under (JSON list).
ALTER TABLE catalogue_items ADD COLUMN buyer_requirement_ids TEXT NOT NULL DEFAULT '[]';
ALTER TABLE catalogue_items ADD COLUMN installments_enabled INTEGER NOT NULL DEFAULT 0;

CREATE TABLE delivery_groups (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  dest_neighborhood_id TEXT NOT NULL REFERENCES neighborhoods (id),
  consolidated_total REAL NOT NULL,
  -- what the orders would cost delivered one by one; each order pays its share of the one rider
  separate_total REAL NOT NULL,
  created_at INTEGER NOT NULL
);

-- One order of a checkout. An outlet order reaches the counter's customer orders (kiosk_orders,
-- same id) only once it is paid: unpaid orders are not processed.
CREATE TABLE consumer_orders (
  id TEXT PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('kiosk', 'hq')),
  -- the outlet for a kiosk order; the pickup retailer for a warehouse order collected there
  org_id TEXT REFERENCES organisations (id),
  status TEXT NOT NULL CHECK (status IN ('awaiting_payment', 'paid', 'failed', 'cancelled')),
  -- JSON list of { id, variantId, name, qty, unitPrice, source ('catalogue' | 'local') }
  items TEXT NOT NULL,
  items_total REAL NOT NULL,
  delivery_fee REAL NOT NULL DEFAULT 0,
  transaction_fee REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL,
  pay_with TEXT NOT NULL DEFAULT 'mpesa',
  points_used INTEGER NOT NULL DEFAULT 0,
  delivery_method TEXT NOT NULL CHECK (delivery_method IN ('delivery', 'pickup')),
  dest_neighborhood_id TEXT REFERENCES neighborhoods (id),
  delivery_address TEXT,
  dest_lat REAL,
  dest_lng REAL,
  delivery_group_id TEXT REFERENCES delivery_groups (id),
  long_haul INTEGER NOT NULL DEFAULT 0,
  installment INTEGER NOT NULL DEFAULT 0,
  buyer_document_urls TEXT NOT NULL DEFAULT '[]',
  buyer_document_note TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX consumer_orders_user ON consumer_orders (user_id, created_at);

-- What an order asks to be paid: one mobile-money prompt, paybill, card payment or nothing.
CREATE TABLE consumer_order_payments (
  id TEXT PRIMARY KEY,
  order_id TEXT NOT NULL UNIQUE REFERENCES consumer_orders (id) ON DELETE CASCADE,
  mode TEXT NOT NULL CHECK (mode IN ('stk', 'paybill', 'card', 'settled')),
  provider TEXT,
  phone TEXT,
  amount REAL NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('pending', 'paid', 'failed')),
  card_payment_id TEXT REFERENCES card_payments (id),
  prompts INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL,
  settled_at INTEGER
);
