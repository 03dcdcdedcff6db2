-- The counter's standing with the platform and with manufacturers: the licences its category
-- needs and the ones it sent, the obligations for controlled goods, promo tokens that activate
-- a batch, wholesalers that distribute campaign products, and campaign agents' visits waiting
-- for the shop's own confirmation.

CREATE TABLE license_types (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  issuing_authority TEXT NOT NULL,
  legal_basis TEXT,
  description TEXT,
  has_expiry INTEGER NOT NULL DEFAULT 1,
  scope TEXT NOT NULL DEFAULT 'business' CHECK (scope IN ('business', 'professional'))
);

CREATE TABLE kiosk_license_checklist (
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  license_type_id TEXT NOT NULL REFERENCES license_types (id),
  requirement TEXT NOT NULL CHECK (requirement IN ('mandatory', 'conditional', 'optional')),
  note TEXT,
  position INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (org_id, license_type_id)
);

CREATE TABLE kiosk_licenses (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  license_type_id TEXT REFERENCES license_types (id),
  status TEXT NOT NULL CHECK (status IN ('pending', 'verified', 'rejected', 'expired', 'revoked')),
  license_number TEXT NOT NULL,
  holder_name TEXT NOT NULL,
  issuing_office TEXT,
  valid_from TEXT,
  valid_to TEXT,
  verification_method TEXT,
  rejection_reason TEXT,
  -- JSON list of picture addresses
  images TEXT NOT NULL DEFAULT '[]',
  created_at TEXT NOT NULL
);
CREATE INDEX kiosk_licenses_org ON kiosk_licenses (org_id, created_at);

CREATE TABLE compliance_sla_versions (
  version TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  summary TEXT NOT NULL,
  sections TEXT NOT NULL,
  published_at TEXT NOT NULL
);

CREATE TABLE kiosk_sla_acceptances (
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  version TEXT NOT NULL REFERENCES compliance_sla_versions (version),
  accepted_by TEXT NOT NULL REFERENCES users (id),
  accepted_at TEXT NOT NULL,
  PRIMARY KEY (org_id, version)
);

-- The scratch code that comes with a promo batch; redeeming it activates the batch once.
CREATE TABLE promo_tokens (
  code TEXT PRIMARY KEY,
  campaign_product_id TEXT NOT NULL REFERENCES campaign_products (id),
  units INTEGER NOT NULL CHECK (units > 0),
  points_pool INTEGER NOT NULL DEFAULT 0,
  cashback REAL NOT NULL DEFAULT 0,
  redeemed_by TEXT REFERENCES organisations (id),
  redeemed_at TEXT
);

CREATE TABLE wholesalers (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  neighborhood_id TEXT REFERENCES neighborhoods (id),
  contact_phone TEXT,
  lat REAL NOT NULL,
  lng REAL NOT NULL
);

CREATE TABLE wholesaler_products (
  wholesaler_id TEXT NOT NULL REFERENCES wholesalers (id) ON DELETE CASCADE,
  campaign_product_id TEXT NOT NULL REFERENCES campaign_products (id) ON DELETE CASCADE,
  PRIMARY KEY (wholesaler_id, campaign_product_id)
);

CREATE TABLE campaign_visits (
  id TEXT PRIMARY KEY,
  campaign_id TEXT NOT NULL REFERENCES campaigns (id),
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  agent_user_id TEXT REFERENCES users (id),
  agent_code TEXT NOT NULL,
  started_at TEXT NOT NULL,
  response TEXT CHECK (response IN ('confirmed', 'did_not_visit', 'wrong_retailer', 'other')),
  note TEXT,
  answered_at TEXT
);
CREATE INDEX campaign_visits_org ON campaign_visits (org_id, response);
