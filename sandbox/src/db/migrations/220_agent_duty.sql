-- A field agent's delivery profile: what work they do, duty, the trip weight limit, the
-- gates on offers (agreement, ID check due date) and whether the platform wants positions.
CREATE TABLE agent_profiles (
  user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
  code TEXT NOT NULL UNIQUE,
  status TEXT NOT NULL DEFAULT 'active',
  -- JSON list of "delivery", "sales", "lead"
  functions TEXT NOT NULL DEFAULT '["delivery"]',
  is_on_duty INTEGER NOT NULL DEFAULT 0,
  region_name TEXT,
  rating REAL,
  max_weight_kg REAL,
  vehicle_type_name TEXT,
  vehicle_description TEXT,
  vehicle_registration TEXT,
  vehicle_silhouette TEXT,
  lead_user_id TEXT REFERENCES users (id),
  tracking_active INTEGER NOT NULL DEFAULT 1,
  -- offers stop at this time unless the agent's ID is checked; blocked once it has passed
  id_due_at INTEGER
);

CREATE TABLE agent_agreement_versions (
  version TEXT PRIMARY KEY,
  summary TEXT NOT NULL,
  -- JSON list of { title, items }
  sections TEXT NOT NULL,
  published_at INTEGER NOT NULL
);

CREATE TABLE agent_agreement_acceptances (
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  version TEXT NOT NULL REFERENCES agent_agreement_versions (version),
  accepted_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, version)
);

-- Every position an agent reported while on duty.
CREATE TABLE agent_positions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  lat REAL NOT NULL,
  lng REAL NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX agent_positions_user ON agent_positions (user_id, at);

-- What an agent earned for each finished job.
CREATE TABLE agent_earnings (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('pickup', 'delivery', 'shop_run', 'deal_run', 'partner')),
  reference_id TEXT NOT NULL,
  amount REAL NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX agent_earnings_user ON agent_earnings (user_id, at);

-- Runs an agent passed on; they are not offered to that agent again.
CREATE TABLE agent_passes (
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('shop_run', 'deal_run', 'partner')),
  reference_id TEXT NOT NULL,
  at INTEGER NOT NULL,
  PRIMARY KEY (user_id, kind, reference_id)
);

-- A counter's customer order carried by an agent: claimed, collected at the counter against
-- the agent's pickup PIN, delivered against the customer's PIN.
CREATE TABLE agent_shop_runs (
  id TEXT PRIMARY KEY,
  kiosk_org_id TEXT NOT NULL REFERENCES organisations (id),
  status TEXT NOT NULL CHECK (status IN ('open', 'ready', 'delivering', 'completed')),
  earning REAL NOT NULL,
  -- JSON list of { qty, itemName }
  items TEXT NOT NULL,
  consumer_name TEXT,
  consumer_phone TEXT,
  dest_neighborhood_id TEXT REFERENCES neighborhoods (id),
  delivery_address TEXT,
  dest_lat REAL,
  dest_lng REAL,
  agent_user_id TEXT REFERENCES users (id),
  pickup_pin TEXT,
  delivery_pin TEXT NOT NULL,
  created_at INTEGER NOT NULL
);

-- A headquarters (partner) delivery: goods from warehouses and suppliers to a customer or a
-- retailer.
CREATE TABLE agent_hq_deliveries (
  id TEXT PRIMARY KEY,
  delivery_type TEXT NOT NULL CHECK (delivery_type IN ('agent_delivery', 'kiosk_pickup')),
  status TEXT NOT NULL CHECK (status IN ('open', 'accepted', 'delivered')),
  earning REAL NOT NULL,
  kiosk_org_id TEXT REFERENCES organisations (id),
  customer_name TEXT,
  customer_phone TEXT,
  dest_neighborhood_id TEXT REFERENCES neighborhoods (id),
  delivery_address TEXT,
  delivery_lat REAL,
  delivery_lng REAL,
  agent_user_id TEXT REFERENCES users (id),
  picked_up_at INTEGER,
  delivery_pin TEXT,
  recipient_is_adult INTEGER,
  created_at INTEGER NOT NULL
);

CREATE TABLE agent_hq_delivery_items (
  id TEXT PRIMARY KEY,
  delivery_id TEXT NOT NULL REFERENCES agent_hq_deliveries (id) ON DELETE CASCADE,
  qty INTEGER NOT NULL,
  name TEXT NOT NULL,
  warehouse_name TEXT NOT NULL,
  warehouse_address TEXT,
  warehouse_lat REAL,
  warehouse_lng REAL,
  buyer_requirement_ids TEXT NOT NULL DEFAULT '[]',
  position INTEGER NOT NULL
);

-- Goods a supplier hands the agent for a partner delivery, against the supplier's PIN.
CREATE TABLE agent_supplier_orders (
  id TEXT PRIMARY KEY,
  delivery_id TEXT NOT NULL REFERENCES agent_hq_deliveries (id) ON DELETE CASCADE,
  code TEXT NOT NULL,
  supplier_name TEXT,
  status TEXT NOT NULL CHECK (status IN ('pending', 'collected')),
  handover_pin TEXT NOT NULL
);
