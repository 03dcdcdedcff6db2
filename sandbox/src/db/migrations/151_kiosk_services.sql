-- A counter's bookable services beyond what Home counts: trades and their licences, the
-- application to offer services, photos and tags of a service, closures and no-show penalties.

-- The trades a service can be filed under; a controlled one needs a licence on file.
CREATE TABLE service_categories (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  icon TEXT NOT NULL,
  requires_license INTEGER NOT NULL DEFAULT 0,
  license_name TEXT,
  -- set while the platform pauses the trade everywhere
  paused_message TEXT,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE kiosk_trade_licences (
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  category_id TEXT NOT NULL REFERENCES service_categories (id) ON DELETE CASCADE,
  valid_until TEXT NOT NULL,
  PRIMARY KEY (org_id, category_id)
);

ALTER TABLE kiosk_services ADD COLUMN category_id TEXT REFERENCES service_categories (id);
ALTER TABLE kiosk_services ADD COLUMN image_url TEXT;
ALTER TABLE kiosk_services ADD COLUMN images TEXT NOT NULL DEFAULT '[]';
ALTER TABLE kiosk_services ADD COLUMN tags TEXT NOT NULL DEFAULT '[]';

ALTER TABLE kiosk_services_settings ADD COLUMN note TEXT;
ALTER TABLE kiosk_services_settings ADD COLUMN request_status TEXT
  CHECK (request_status IN ('pending', 'declined'));
ALTER TABLE kiosk_services_settings ADD COLUMN request_intent TEXT;
ALTER TABLE kiosk_services_settings ADD COLUMN requested_at TEXT;

-- Time the counter blocked off its calendar.
CREATE TABLE kiosk_service_closures (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  starts_at TEXT NOT NULL,
  ends_at TEXT NOT NULL,
  reason TEXT,
  CHECK (ends_at > starts_at)
);
CREATE INDEX kiosk_service_closures_org ON kiosk_service_closures (org_id, starts_at);

-- What the counter keeps of the deposit after a no-show or a late cancellation.
ALTER TABLE kiosk_bookings ADD COLUMN penalty_amount REAL;
