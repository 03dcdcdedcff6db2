-- The PIN a parcel's recipient gives the rider at the door, texted to them when a rider sets
-- out with it.
ALTER TABLE parcels ADD COLUMN delivery_pin TEXT;

-- IDs written down at a parcel hand-over when the person had none checked with Tawindo.
CREATE TABLE agent_id_records (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  leg_id TEXT NOT NULL,
  parcel_id TEXT NOT NULL REFERENCES parcels (id) ON DELETE CASCADE,
  agent_user_id TEXT NOT NULL REFERENCES users (id),
  id_number TEXT NOT NULL,
  id_name TEXT NOT NULL,
  at INTEGER NOT NULL
);
