-- Parcels sent inside the country: service tiers and sizes, quotes, bookings with their
-- M-Pesa payment, and each parcel's hand-overs.
CREATE TABLE parcel_service_tiers (
  id TEXT PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  -- Price multiplier and the promised door-to-door time.
  price_factor REAL NOT NULL,
  base_minutes INTEGER NOT NULL,
  minutes_per_km REAL NOT NULL,
  position INTEGER NOT NULL
);

CREATE TABLE parcel_service_types (
  code TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  base_price REAL NOT NULL,
  max_weight_kg REAL NOT NULL,
  position INTEGER NOT NULL
);

CREATE TABLE parcel_quotes (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  tier_id TEXT NOT NULL REFERENCES parcel_service_tiers (id),
  origin_neighborhood_id TEXT NOT NULL REFERENCES neighborhoods (id),
  dest_neighborhood_id TEXT NOT NULL REFERENCES neighborhoods (id),
  size TEXT NOT NULL,
  weight REAL NOT NULL,
  condition TEXT NOT NULL,
  base REAL NOT NULL,
  condition_surcharge REAL NOT NULL,
  price REAL NOT NULL,
  eta_minutes INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);

CREATE TABLE parcels (
  id TEXT PRIMARY KEY,
  tracking_code TEXT NOT NULL UNIQUE,
  sender_user_id TEXT REFERENCES users (id) ON DELETE SET NULL,
  quote_id TEXT UNIQUE REFERENCES parcel_quotes (id),
  sender_name TEXT NOT NULL,
  sender_phone TEXT NOT NULL,
  receiver_name TEXT NOT NULL,
  receiver_phone TEXT NOT NULL,
  origin_neighborhood_id TEXT NOT NULL REFERENCES neighborhoods (id),
  dest_neighborhood_id TEXT NOT NULL REFERENCES neighborhoods (id),
  origin_mode TEXT NOT NULL CHECK (origin_mode IN ('agent_pickup', 'kiosk_dropoff')),
  origin_address TEXT,
  origin_lat REAL,
  origin_lng REAL,
  origin_kiosk_id TEXT REFERENCES organisations (id),
  dest_mode TEXT NOT NULL CHECK (dest_mode IN ('agent_delivery', 'kiosk_pickup')),
  dest_address TEXT,
  dest_lat REAL,
  dest_lng REAL,
  dest_kiosk_id TEXT REFERENCES organisations (id),
  tier_id TEXT NOT NULL REFERENCES parcel_service_tiers (id),
  size TEXT NOT NULL,
  weight REAL NOT NULL,
  condition TEXT NOT NULL,
  description TEXT,
  image_url TEXT,
  contains_batteries INTEGER NOT NULL DEFAULT 0,
  base REAL NOT NULL,
  condition_surcharge REAL NOT NULL,
  price REAL NOT NULL,
  eta_minutes INTEGER NOT NULL,
  status TEXT NOT NULL,
  payment_status TEXT NOT NULL CHECK (payment_status IN ('pending', 'paid', 'failed')),
  payment_phone TEXT NOT NULL,
  mpesa_receipt TEXT,
  pickup_pin TEXT,
  flagged INTEGER NOT NULL DEFAULT 0,
  awaiting_rider INTEGER NOT NULL DEFAULT 0,
  live_tracking INTEGER NOT NULL DEFAULT 0,
  rider_name TEXT,
  rider_code TEXT,
  rider_phone TEXT,
  rider_vehicle TEXT,
  eta_at INTEGER,
  delivered_at INTEGER,
  paid_at INTEGER,
  created_at INTEGER NOT NULL
);
CREATE INDEX parcels_sender ON parcels (sender_user_id, created_at);
CREATE INDEX parcels_receiver ON parcels (receiver_phone, created_at);

CREATE TABLE parcel_handovers (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  parcel_id TEXT NOT NULL REFERENCES parcels (id) ON DELETE CASCADE,
  label TEXT NOT NULL,
  area TEXT,
  town TEXT,
  at INTEGER NOT NULL
);
CREATE INDEX parcel_handovers_parcel ON parcel_handovers (parcel_id, at);
