-- What consumers book and give to: experiences with ticket classes, stays with room types,
-- appointments at counters that offer services, and causes with their donations. Seats and
-- rooms are only taken once a booking is paid for.

CREATE TABLE event_types (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE events (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  type_id TEXT REFERENCES event_types (id),
  featured INTEGER NOT NULL DEFAULT 0,
  rating REAL,
  duration TEXT,
  venue TEXT NOT NULL,
  venue_address TEXT,
  neighborhood_id TEXT REFERENCES neighborhoods (id),
  lat REAL,
  lng REAL,
  start_date TEXT NOT NULL,
  end_date TEXT,
  organizer TEXT,
  description TEXT,
  image TEXT,
  images TEXT NOT NULL DEFAULT '[]',
  discount_percent REAL,
  cause_id TEXT,
  cause_amount REAL,
  points_awarded INTEGER,
  installments_enabled INTEGER NOT NULL DEFAULT 0,
  installment_min_first_percent REAL,
  group_buy_enabled INTEGER NOT NULL DEFAULT 0,
  group_buy_max_members INTEGER,
  free_cancellation_days INTEGER,
  refund_fee REAL,
  refund_processing_days TEXT,
  ticket_transfer_allowed INTEGER NOT NULL DEFAULT 0,
  cancellation_policy TEXT,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE event_ticket_classes (
  id TEXT PRIMARY KEY,
  event_id TEXT NOT NULL REFERENCES events (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  price REAL NOT NULL CHECK (price >= 0),
  capacity INTEGER NOT NULL CHECK (capacity >= 0),
  sold INTEGER NOT NULL DEFAULT 0 CHECK (sold >= 0),
  points_price INTEGER,
  points_expires_at TEXT,
  position INTEGER NOT NULL DEFAULT 0
);

-- One row per booking of anything paid: its payment and where it stands.
--   status: pending_payment → confirmed | cancelled (lost the last seat, refunded) | failed (declined)
CREATE TABLE event_bookings (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  event_id TEXT NOT NULL REFERENCES events (id) ON DELETE CASCADE,
  tickets TEXT NOT NULL,
  total REAL NOT NULL,
  first_payment REAL,
  installment INTEGER NOT NULL DEFAULT 0,
  group_members TEXT,
  pay_with TEXT NOT NULL,
  points_used INTEGER NOT NULL DEFAULT 0,
  provider TEXT NOT NULL,
  mode TEXT NOT NULL,
  phone TEXT,
  amount REAL NOT NULL,
  card_payment_id TEXT,
  status TEXT NOT NULL,
  refunded INTEGER NOT NULL DEFAULT 0,
  ticket_theme TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX event_bookings_user ON event_bookings (user_id, created_at);

CREATE TABLE hotels (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  type_name TEXT,
  rating REAL,
  reviews_count INTEGER NOT NULL DEFAULT 0,
  star_rating INTEGER,
  neighborhood_id TEXT REFERENCES neighborhoods (id),
  town TEXT,
  address TEXT,
  lat REAL,
  lng REAL,
  check_in_time TEXT,
  check_out_time TEXT,
  description TEXT,
  image TEXT,
  images TEXT NOT NULL DEFAULT '[]',
  discount_percent REAL,
  amenities TEXT NOT NULL DEFAULT '[]',
  attractions TEXT NOT NULL DEFAULT '[]',
  min_nights INTEGER,
  max_nights INTEGER,
  cause_id TEXT,
  cause_amount REAL,
  points_awarded INTEGER,
  free_cancellation_hours INTEGER,
  cancellation_policy TEXT,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE hotel_room_types (
  id TEXT PRIMARY KEY,
  hotel_id TEXT NOT NULL REFERENCES hotels (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  price_per_night REAL NOT NULL CHECK (price_per_night > 0),
  capacity INTEGER NOT NULL,
  rooms INTEGER NOT NULL CHECK (rooms >= 0),
  images TEXT NOT NULL DEFAULT '[]',
  points_price INTEGER,
  points_expires_at TEXT,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE hotel_bookings (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  hotel_id TEXT NOT NULL REFERENCES hotels (id) ON DELETE CASCADE,
  check_in TEXT NOT NULL,
  check_out TEXT NOT NULL,
  guests INTEGER NOT NULL,
  rooms TEXT NOT NULL,
  total_amount REAL NOT NULL,
  pay_with TEXT NOT NULL,
  points_used INTEGER NOT NULL DEFAULT 0,
  provider TEXT NOT NULL,
  mode TEXT NOT NULL,
  phone TEXT,
  amount REAL NOT NULL,
  card_payment_id TEXT,
  status TEXT NOT NULL,
  refunded INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL
);
CREATE INDEX hotel_bookings_user ON hotel_bookings (user_id, created_at);

-- A customer's appointment: who booked it, what they pay now and any credit carried over.
ALTER TABLE kiosk_bookings ADD COLUMN user_id TEXT REFERENCES users (id);
ALTER TABLE kiosk_bookings ADD COLUMN payable REAL;
ALTER TABLE kiosk_bookings ADD COLUMN booking_fee REAL;
ALTER TABLE kiosk_bookings ADD COLUMN credit_used REAL;
ALTER TABLE kiosk_bookings ADD COLUMN credit_amount REAL;
ALTER TABLE kiosk_bookings ADD COLUMN cancel_reason TEXT;
ALTER TABLE kiosk_bookings ADD COLUMN cancellation_fee REAL;
ALTER TABLE kiosk_bookings ADD COLUMN created_at TEXT;

CREATE TABLE causes (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'active',
  image TEXT,
  description TEXT,
  category TEXT,
  neighborhood_id TEXT REFERENCES neighborhoods (id),
  beneficiary TEXT,
  beneficiary_contact TEXT,
  beneficiary_link TEXT,
  target_amount REAL,
  raised REAL NOT NULL DEFAULT 0,
  min_contribution REAL,
  points_per_shilling REAL,
  start_date TEXT,
  end_date TEXT,
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE cause_reports (
  id TEXT PRIMARY KEY,
  cause_id TEXT NOT NULL REFERENCES causes (id) ON DELETE CASCADE,
  period TEXT NOT NULL,
  summary TEXT,
  position INTEGER NOT NULL DEFAULT 0
);

--   status: pending_payment → active | failed (declined)
CREATE TABLE cause_subscriptions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  cause_id TEXT NOT NULL REFERENCES causes (id) ON DELETE CASCADE,
  frequency TEXT NOT NULL CHECK (frequency IN ('one_time', 'weekly', 'monthly')),
  amount REAL NOT NULL CHECK (amount > 0),
  pay_with TEXT NOT NULL,
  points_used INTEGER NOT NULL DEFAULT 0,
  points_awarded INTEGER NOT NULL DEFAULT 0,
  provider TEXT NOT NULL,
  mode TEXT NOT NULL,
  phone TEXT,
  cash REAL NOT NULL,
  card_payment_id TEXT,
  status TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX cause_subscriptions_user ON cause_subscriptions (user_id, created_at);

CREATE TABLE cause_flags (
  id TEXT PRIMARY KEY,
  cause_id TEXT NOT NULL REFERENCES causes (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  reason TEXT NOT NULL,
  created_at TEXT NOT NULL
);
