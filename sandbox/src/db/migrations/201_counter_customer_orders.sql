-- The counter's side of customer orders: where a delivery goes, the rider, the hand-over PINs,
-- the settlement and the prescription check; and partner order parcels dropped at the counter
-- for their customers to collect.
ALTER TABLE kiosk_orders ADD COLUMN dest_area TEXT;
ALTER TABLE kiosk_orders ADD COLUMN dest_lat REAL;
ALTER TABLE kiosk_orders ADD COLUMN dest_lng REAL;
-- the customer's 4-digit pickup or delivery PIN, and the rider's pickup PIN
ALTER TABLE kiosk_orders ADD COLUMN customer_pin TEXT;
ALTER TABLE kiosk_orders ADD COLUMN rider_pin TEXT;
ALTER TABLE kiosk_orders ADD COLUMN pin_failures INTEGER NOT NULL DEFAULT 0;
ALTER TABLE kiosk_orders ADD COLUMN agent_user_id TEXT REFERENCES users (id);
ALTER TABLE kiosk_orders ADD COLUMN agent_code TEXT;
ALTER TABLE kiosk_orders ADD COLUMN rider_eta_minutes INTEGER;
ALTER TABLE kiosk_orders ADD COLUMN prepaid INTEGER NOT NULL DEFAULT 1;
ALTER TABLE kiosk_orders ADD COLUMN commission_percent REAL NOT NULL DEFAULT 0;
ALTER TABLE kiosk_orders ADD COLUMN decline_reason TEXT;
-- null when the order needs no prescription; 'pending', 'confirmed' or 'rejected' otherwise
ALTER TABLE kiosk_orders ADD COLUMN prescription_status TEXT;
ALTER TABLE kiosk_orders ADD COLUMN prescription_urls TEXT NOT NULL DEFAULT '[]';
ALTER TABLE kiosk_orders ADD COLUMN prescription_note TEXT;
ALTER TABLE kiosk_orders ADD COLUMN prescription_reviewed_by TEXT REFERENCES users (id);
ALTER TABLE kiosk_orders ADD COLUMN prescription_rejection_reason TEXT;

CREATE TABLE kiosk_hq_pickups (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  status TEXT NOT NULL CHECK (status IN ('in_transit', 'at_kiosk', 'collected')),
  customer_name TEXT,
  customer_phone TEXT NOT NULL,
  -- JSON list of { qty, name }
  items TEXT NOT NULL DEFAULT '[]',
  -- the customer's collection PIN
  pickup_pin TEXT NOT NULL,
  pin_failures INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  collected_at TEXT
);
CREATE INDEX kiosk_hq_pickups_org ON kiosk_hq_pickups (org_id, created_at);
