-- Rewards a consumer can collect for points at a counter that stocks them.
CREATE TABLE redemption_catalog (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  category TEXT NOT NULL,
  image_url TEXT,
  points_cost INTEGER NOT NULL CHECK (points_cost > 0),
  -- NULL: unlimited
  stock INTEGER
);
CREATE TABLE redemption_catalog_stock (
  item_id TEXT NOT NULL REFERENCES redemption_catalog (id) ON DELETE CASCADE,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  PRIMARY KEY (item_id, org_id)
);

-- A counter's pending redemption may name the catalogue item it is for.
ALTER TABLE kiosk_redemption_requests ADD COLUMN catalog_item_id TEXT;

-- Instalment ("Ruvasi") plans: paid off bit by bit by the booker, alone or with a group.
CREATE TABLE installment_plans (
  id TEXT PRIMARY KEY,
  reference_code TEXT NOT NULL UNIQUE,
  label TEXT NOT NULL,
  booker_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  total REAL NOT NULL CHECK (total > 0),
  min_next_amount REAL NOT NULL DEFAULT 0,
  status TEXT NOT NULL CHECK (status IN ('active', 'completed', 'cancelled', 'defaulted')),
  is_group INTEGER NOT NULL DEFAULT 0,
  due_at TEXT NOT NULL,
  refund_amount REAL,
  refund_fee REAL,
  created_at TEXT NOT NULL
);
CREATE TABLE installment_members (
  plan_id TEXT NOT NULL REFERENCES installment_plans (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  added_at TEXT NOT NULL,
  PRIMARY KEY (plan_id, user_id)
);
CREATE TABLE installment_payments (
  id TEXT PRIMARY KEY,
  plan_id TEXT NOT NULL REFERENCES installment_plans (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id),
  amount REAL NOT NULL CHECK (amount > 0),
  status TEXT NOT NULL CHECK (status IN ('pending', 'completed', 'failed')),
  at TEXT NOT NULL
);
CREATE INDEX installment_payments_plan ON installment_payments (plan_id, at);
