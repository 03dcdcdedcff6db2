-- A field agent's campaign work and network growth: campaign tasks with their shops, products
-- and visits; prospects (shops not yet on the platform); registered vehicles and the catalogue
-- they are chosen from; field team commissions and a lead's team; retailer onboardings (each a
-- pending counter); distributors with the campaign products they stock; stock polls.

CREATE TABLE campaign_tasks (
  id TEXT PRIMARY KEY,
  agent_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  campaign_id TEXT NOT NULL REFERENCES campaigns (id),
  manufacturer_logo_url TEXT,
  town_name TEXT NOT NULL,
  -- JSON list of neighbourhood ids
  zone_ids TEXT NOT NULL DEFAULT '[]',
  starts_at INTEGER NOT NULL,
  ends_at INTEGER NOT NULL,
  -- recordable for this long after its end
  grace_ms INTEGER NOT NULL DEFAULT 0,
  target_retailer_count INTEGER NOT NULL CHECK (target_retailer_count > 0),
  pay_fixed REAL,
  pay_per_visit REAL,
  pay_per_km REAL,
  pay_target_bonus REAL,
  can_sell INTEGER NOT NULL DEFAULT 0,
  supplier_name TEXT,
  briefing TEXT,
  require_photo INTEGER NOT NULL DEFAULT 0,
  require_retailer_pin INTEGER NOT NULL DEFAULT 0,
  require_retailer_confirmation INTEGER NOT NULL DEFAULT 0,
  verification_level TEXT NOT NULL DEFAULT 'standard'
);

CREATE TABLE campaign_task_products (
  id TEXT PRIMARY KEY,
  task_id TEXT NOT NULL REFERENCES campaign_tasks (id) ON DELETE CASCADE,
  campaign_product_id TEXT NOT NULL REFERENCES campaign_products (id),
  -- null: pitch only
  unit_price REAL,
  position INTEGER NOT NULL DEFAULT 0
);

-- The shops of a task's area, with the code on their counter and their username.
CREATE TABLE campaign_task_shops (
  task_id TEXT NOT NULL REFERENCES campaign_tasks (id) ON DELETE CASCADE,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  code TEXT NOT NULL,
  username TEXT NOT NULL,
  outlet_category_id INTEGER REFERENCES outlet_categories (id),
  neighborhood_id TEXT REFERENCES neighborhoods (id),
  position INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (task_id, org_id)
);

CREATE TABLE campaign_prospects (
  id TEXT PRIMARY KEY,
  task_id TEXT NOT NULL REFERENCES campaign_tasks (id) ON DELETE CASCADE,
  agent_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  contact_name TEXT,
  phone TEXT,
  outlet_category_id INTEGER REFERENCES outlet_categories (id),
  neighborhood_id TEXT REFERENCES neighborhoods (id),
  location_note TEXT,
  lat REAL,
  lng REAL,
  created_at INTEGER NOT NULL
);

CREATE TABLE field_visits (
  id TEXT PRIMARY KEY,
  task_id TEXT NOT NULL REFERENCES campaign_tasks (id) ON DELETE CASCADE,
  agent_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  client_key TEXT NOT NULL UNIQUE,
  kiosk_org_id TEXT REFERENCES organisations (id),
  prospect_id TEXT REFERENCES campaign_prospects (id),
  status TEXT NOT NULL CHECK (status IN ('in_progress', 'completed', 'cancelled')),
  verification TEXT,
  started_at TEXT NOT NULL,
  ended_at TEXT,
  outcome TEXT,
  feedback TEXT,
  revisit_required INTEGER NOT NULL DEFAULT 0,
  order_value REAL,
  -- JSON: the van sale lines, the fixes, the photos, the device
  sale TEXT,
  start_fix TEXT,
  end_fix TEXT,
  photo_urls TEXT NOT NULL DEFAULT '[]',
  retailer_pin_ok INTEGER,
  device TEXT,
  -- the key of the queued record that completed it, when sent later
  sync_key TEXT UNIQUE,
  recorded_at INTEGER NOT NULL
);
CREATE INDEX field_visits_task ON field_visits (task_id, agent_user_id);

-- The 6-digit code each shop is sent for a campaign visit.
CREATE TABLE campaign_shop_pins (
  task_id TEXT NOT NULL REFERENCES campaign_tasks (id) ON DELETE CASCADE,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  pin TEXT NOT NULL,
  PRIMARY KEY (task_id, org_id)
);

CREATE TABLE vehicle_types (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  silhouette TEXT NOT NULL,
  max_weight_kg REAL,
  requires_registration INTEGER NOT NULL DEFAULT 0,
  requires_logbook INTEGER NOT NULL DEFAULT 0,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE vehicle_brands (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL
);

CREATE TABLE vehicle_models (
  id TEXT PRIMARY KEY,
  label TEXT NOT NULL,
  brand_id TEXT NOT NULL REFERENCES vehicle_brands (id),
  vehicle_type_id TEXT REFERENCES vehicle_types (id)
);

CREATE TABLE agent_vehicles (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  vehicle_type_id TEXT NOT NULL REFERENCES vehicle_types (id),
  brand_id TEXT REFERENCES vehicle_brands (id),
  model_id TEXT REFERENCES vehicle_models (id),
  model_other TEXT,
  color TEXT,
  registration TEXT,
  status TEXT NOT NULL CHECK (status IN ('pending', 'verified', 'rejected', 'retired')),
  is_active INTEGER NOT NULL DEFAULT 0,
  rejection_reason TEXT,
  vehicle_images TEXT NOT NULL DEFAULT '[]',
  plate_image_url TEXT,
  logbook_images TEXT NOT NULL DEFAULT '[]',
  logbook_number TEXT,
  registered_owner_name TEXT,
  is_registered_owner INTEGER NOT NULL DEFAULT 1,
  created_at INTEGER NOT NULL
);
CREATE INDEX agent_vehicles_user ON agent_vehicles (user_id, created_at);

-- Commissions on retailer token redemptions, and a lead's overrides on the team's.
CREATE TABLE agent_field_commissions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('commission', 'lead')),
  amount REAL NOT NULL,
  kiosk_name TEXT,
  product_name TEXT,
  at INTEGER NOT NULL
);

-- Agents a lead onboarded, waiting for or past the platform's approval.
CREATE TABLE agent_team_members (
  id TEXT PRIMARY KEY,
  lead_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  full_name TEXT NOT NULL,
  phone TEXT NOT NULL,
  region_id TEXT REFERENCES regions (id),
  code TEXT NOT NULL,
  -- JSON list of "delivery", "sales", "lead"
  functions TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('approved', 'pending', 'rejected', 'suspended')),
  kiosks_onboarded INTEGER NOT NULL DEFAULT 0,
  redemption_volume REAL NOT NULL DEFAULT 0,
  my_override REAL NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);

-- A retailer an agent signed up: the counter exists at once, pending the platform's review.
CREATE TABLE agent_onboardings (
  id TEXT PRIMARY KEY,
  agent_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  kiosk_name TEXT NOT NULL,
  owner_name TEXT NOT NULL,
  owner_phone TEXT NOT NULL,
  id_number TEXT,
  kiosk_phone TEXT NOT NULL,
  outlet_category_id INTEGER NOT NULL REFERENCES outlet_categories (id),
  neighborhood_id TEXT NOT NULL REFERENCES neighborhoods (id),
  lat REAL NOT NULL,
  lng REAL NOT NULL,
  images TEXT NOT NULL DEFAULT '[]',
  mpesa_till_number TEXT,
  status TEXT NOT NULL CHECK (status IN ('pending', 'approved', 'rejected')),
  fee_status TEXT,
  rejection_reason TEXT,
  created_at INTEGER NOT NULL
);
CREATE INDEX agent_onboardings_agent ON agent_onboardings (agent_user_id, created_at);

CREATE TABLE agent_wholesalers (
  id TEXT PRIMARY KEY,
  agent_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  neighborhood_id TEXT REFERENCES neighborhoods (id),
  contact_phone TEXT,
  lat REAL,
  lng REAL,
  approval_status TEXT NOT NULL CHECK (approval_status IN ('pending', 'approved', 'rejected')),
  rejection_reason TEXT,
  created_at INTEGER NOT NULL
);

CREATE TABLE agent_wholesaler_products (
  wholesaler_id TEXT NOT NULL REFERENCES agent_wholesalers (id) ON DELETE CASCADE,
  campaign_product_id TEXT NOT NULL REFERENCES campaign_products (id),
  status TEXT NOT NULL CHECK (status IN ('pending', 'approved', 'rejected')),
  PRIMARY KEY (wholesaler_id, campaign_product_id)
);

-- Whether a distributor in the region stocks a campaign's products, asked of an agent.
CREATE TABLE campaign_polls (
  id TEXT PRIMARY KEY,
  campaign_id TEXT NOT NULL REFERENCES campaigns (id),
  wholesaler_name TEXT NOT NULL,
  neighborhood_name TEXT,
  assigned_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  -- the assigned agent's lead, who sees and may answer it too
  lead_user_id TEXT REFERENCES users (id),
  answer TEXT CHECK (answer IN ('yes', 'no')),
  answered_by_user_id TEXT REFERENCES users (id),
  answered_at INTEGER,
  remind_at INTEGER
);
