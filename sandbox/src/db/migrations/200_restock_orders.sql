-- Restocking from headquarters: the dispatch runs an order may ride, the counter's partner
-- stock orders and their lines, restock credit with its advances, and the wallet payments
-- a sub-admin started that wait for the owner's PIN.

CREATE TABLE hq_dispatch_runs (
  id TEXT PRIMARY KEY,
  warehouse_name TEXT NOT NULL,
  start_minute INTEGER NOT NULL CHECK (start_minute BETWEEN 0 AND 1439),
  end_minute INTEGER NOT NULL CHECK (end_minute BETWEEN 1 AND 1440),
  discount_percent REAL NOT NULL CHECK (discount_percent BETWEEN 0 AND 100),
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE kiosk_hq_orders (
  id TEXT PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  placed_by TEXT REFERENCES users (id),
  -- set when the platform prepared the order for the counter
  placed_by_admin_id TEXT,
  status TEXT NOT NULL CHECK (status IN
    ('placed', 'processing', 'dispatched', 'at_kiosk', 'delivered', 'completed', 'cancelled')),
  items_total REAL NOT NULL,
  delivery_fee REAL NOT NULL DEFAULT 0,
  handling_fee REAL NOT NULL DEFAULT 0,
  -- the fee of the part paid by mobile money or card only
  transaction_fee REAL NOT NULL DEFAULT 0,
  pay_mode TEXT,
  mpesa_phone TEXT,
  wallet_amount REAL NOT NULL DEFAULT 0,
  wallet_status TEXT CHECK (wallet_status IN ('paid', 'awaiting_approval', 'declined')),
  credit_amount REAL NOT NULL DEFAULT 0,
  -- what mobile money or card must bring in, fee included
  remainder REAL NOT NULL DEFAULT 0,
  remainder_paid INTEGER NOT NULL DEFAULT 0,
  card_payment_id TEXT REFERENCES card_payments (id),
  paid INTEGER NOT NULL DEFAULT 0,
  dispatch_slot_id TEXT,
  dispatch_slot_date TEXT,
  eta TEXT,
  delivery_pin TEXT,
  delivery_address TEXT,
  dest_area TEXT,
  agent_code TEXT,
  refund REAL,
  cancel_fee REAL,
  created_at INTEGER NOT NULL
);
CREATE INDEX kiosk_hq_orders_org ON kiosk_hq_orders (org_id, created_at);

CREATE TABLE kiosk_hq_order_items (
  id TEXT PRIMARY KEY,
  order_id TEXT NOT NULL REFERENCES kiosk_hq_orders (id) ON DELETE CASCADE,
  product_id TEXT NOT NULL REFERENCES hq_products (id),
  variant_id TEXT,
  name TEXT NOT NULL,
  qty INTEGER NOT NULL CHECK (qty > 0),
  price REAL NOT NULL,
  position INTEGER NOT NULL
);
CREATE INDEX kiosk_hq_order_items_order ON kiosk_hq_order_items (order_id, position);

CREATE TABLE kiosk_credit_accounts (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  credit_limit REAL NOT NULL DEFAULT 0,
  max_days INTEGER NOT NULL DEFAULT 30,
  -- JSON list of { percent, maxDays }, cheapest first
  tiers TEXT NOT NULL DEFAULT '[]',
  -- JSON list of texts: why credit is not available
  reasons TEXT NOT NULL DEFAULT '[]'
);

-- Credit reserved for an order, drawn once the rest of its payment lands, then repaid.
CREATE TABLE kiosk_credit_advances (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  order_id TEXT REFERENCES kiosk_hq_orders (id) ON DELETE SET NULL,
  principal REAL NOT NULL CHECK (principal > 0),
  status TEXT NOT NULL CHECK (status IN ('reserved', 'drawn', 'repaid', 'released')),
  drawn_at INTEGER,
  due_at INTEGER,
  created_at INTEGER NOT NULL
);
CREATE INDEX kiosk_credit_advances_org ON kiosk_credit_advances (org_id, status);

CREATE TABLE kiosk_wallet_approvals (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  order_id TEXT NOT NULL REFERENCES kiosk_hq_orders (id) ON DELETE CASCADE,
  amount REAL NOT NULL CHECK (amount > 0),
  requested_by TEXT NOT NULL REFERENCES users (id),
  status TEXT NOT NULL CHECK (status IN ('pending', 'approved', 'declined')),
  created_at INTEGER NOT NULL,
  decided_at INTEGER
);
CREATE INDEX kiosk_wallet_approvals_org ON kiosk_wallet_approvals (org_id, created_at);
