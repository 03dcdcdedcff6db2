-- Extras offered with an experience or a stay: collected at the venue (paid with the booking)
-- or delivered (a catalogue product the customer buys through the cart).
CREATE TABLE booking_add_ons (
  id TEXT PRIMARY KEY,
  parent_kind TEXT NOT NULL CHECK (parent_kind IN ('event', 'hotel')),
  parent_id TEXT NOT NULL,
  fulfilment TEXT NOT NULL CHECK (fulfilment IN ('collect_at_venue', 'delivered')),
  -- Delivered extras name the catalogue product the cart orders; their price is its price.
  product_id TEXT REFERENCES hq_products (id) ON DELETE CASCADE,
  name TEXT,
  price REAL CHECK (price >= 0),
  list_price REAL,
  moq INTEGER,
  note TEXT,
  image_url TEXT,
  position INTEGER NOT NULL DEFAULT 0,
  CHECK (fulfilment = 'collect_at_venue' OR product_id IS NOT NULL),
  CHECK (fulfilment = 'delivered' OR (name IS NOT NULL AND price IS NOT NULL))
);
CREATE INDEX booking_add_ons_parent ON booking_add_ons (parent_kind, parent_id, position);

-- The venue extras a booking paid for: [{ addOnId, name, qty, price }].
ALTER TABLE event_bookings ADD COLUMN add_ons TEXT NOT NULL DEFAULT '[]';
ALTER TABLE hotel_bookings ADD COLUMN add_ons TEXT NOT NULL DEFAULT '[]';
