-- A counter's place and paid capacity: counties (regions) and their towns, the town of each
-- neighbourhood, where each counter stands (and a move waiting for approval), subscription
-- plans, a counter's subscriptions and the towns it added beyond its county.

CREATE TABLE regions (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL
);

CREATE TABLE towns (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  region_id TEXT NOT NULL REFERENCES regions (id),
  position INTEGER NOT NULL DEFAULT 0
);

-- A neighbourhood without a row lies in the town of Nairobi.
CREATE TABLE neighborhood_towns (
  neighborhood_id TEXT PRIMARY KEY REFERENCES neighborhoods (id) ON DELETE CASCADE,
  town_id TEXT NOT NULL REFERENCES towns (id)
);

CREATE TABLE kiosk_locations (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  neighborhood_id TEXT REFERENCES neighborhoods (id),
  -- a move into another town waits for an admin
  pending_neighborhood_id TEXT REFERENCES neighborhoods (id)
);

CREATE TABLE subscription_plans (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('storage', 'team', 'territory')),
  name TEXT NOT NULL,
  units INTEGER NOT NULL CHECK (units > 0),
  price REAL NOT NULL CHECK (price >= 0),
  billing_period TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE kiosk_subscriptions (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  plan_id TEXT NOT NULL REFERENCES subscription_plans (id),
  pay_via TEXT NOT NULL CHECK (pay_via IN ('mpesa', 'wallet')),
  expires_at TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX kiosk_subscriptions_org ON kiosk_subscriptions (org_id, expires_at);

CREATE TABLE kiosk_territory_towns (
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  town_id TEXT NOT NULL REFERENCES towns (id),
  added_at TEXT NOT NULL,
  PRIMARY KEY (org_id, town_id)
);
