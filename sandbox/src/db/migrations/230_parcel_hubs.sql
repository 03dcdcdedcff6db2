-- The parcel network between booking and the door: hubs (nodes) with the area they serve,
-- the fleet that runs between hubs, the legs field agents carry (their codes and duty are in
-- agent_profiles), and where each parcel is on that road.

-- A hub of the parcel network; the organisation of kind "hub" that its operator works for.
CREATE TABLE parcel_nodes (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  neighborhood_id TEXT NOT NULL REFERENCES neighborhoods (id)
);

CREATE TABLE fleet_vehicles (
  id TEXT PRIMARY KEY,
  registration TEXT NOT NULL UNIQUE,
  type TEXT NOT NULL
);

-- A lane the fleet runs from one hub to another.
CREATE TABLE fleet_routes (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  from_node_id TEXT NOT NULL REFERENCES parcel_nodes (org_id) ON DELETE CASCADE,
  dest_node_id TEXT NOT NULL REFERENCES parcel_nodes (org_id) ON DELETE CASCADE
);

-- Where a parcel is: the hub holding it (node_id), or the agent or vehicle carrying it to the
-- hub named by dropoff_node_id. An agent hands over against dropoff_pin; route_id is the lane
-- a parcel at a hub leaves on next (or is travelling on).
ALTER TABLE parcels ADD COLUMN node_id TEXT REFERENCES parcel_nodes (org_id);
ALTER TABLE parcels ADD COLUMN carrier_agent_id TEXT REFERENCES users (id);
ALTER TABLE parcels ADD COLUMN fleet_vehicle_id TEXT REFERENCES fleet_vehicles (id);
ALTER TABLE parcels ADD COLUMN dropoff_node_id TEXT REFERENCES parcel_nodes (org_id);
ALTER TABLE parcels ADD COLUMN dropoff_pin TEXT;
ALTER TABLE parcels ADD COLUMN route_id TEXT REFERENCES fleet_routes (id);
ALTER TABLE parcels ADD COLUMN hold_reason TEXT;
ALTER TABLE parcels ADD COLUMN hold_notes TEXT;
-- The status a held parcel goes back to when the hold is resolved.
ALTER TABLE parcels ADD COLUMN held_from_status TEXT;
-- A walk-in booking: the staff member who booked it, the hub it was handed in at, and the ID
-- the sender showed.
ALTER TABLE parcels ADD COLUMN booked_by_user_id TEXT REFERENCES users (id);
ALTER TABLE parcels ADD COLUMN origin_node_id TEXT REFERENCES parcel_nodes (org_id);
ALTER TABLE parcels ADD COLUMN sender_id_number TEXT;
ALTER TABLE parcels ADD COLUMN sender_id_name TEXT;
CREATE INDEX parcels_node ON parcels (node_id, status);
CREATE INDEX parcels_dropoff ON parcels (dropoff_node_id, status);

-- A field agent's leg of a parcel's road: collecting it from the sender ("pickup") or taking
-- it from a hub to the recipient ("delivery"). Hubs create delivery legs when they dispatch.
CREATE TABLE parcel_legs (
  id TEXT PRIMARY KEY,
  parcel_id TEXT NOT NULL REFERENCES parcels (id) ON DELETE CASCADE,
  agent_id TEXT NOT NULL REFERENCES users (id),
  type TEXT NOT NULL CHECK (type IN ('pickup', 'delivery')),
  status TEXT NOT NULL CHECK (status IN ('offered', 'accepted', 'declined', 'done', 'cancelled')),
  node_id TEXT REFERENCES parcel_nodes (org_id),
  created_at INTEGER NOT NULL
);
CREATE INDEX parcel_legs_agent ON parcel_legs (agent_id, status);

-- What a hub was paid for handling parcels (taking custody and dispatching).
CREATE TABLE node_earnings (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  node_id TEXT NOT NULL REFERENCES parcel_nodes (org_id) ON DELETE CASCADE,
  parcel_id TEXT NOT NULL REFERENCES parcels (id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  amount REAL NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX node_earnings_node ON node_earnings (node_id);
