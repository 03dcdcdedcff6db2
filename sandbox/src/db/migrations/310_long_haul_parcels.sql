-- A long-haul outlet order travels through the parcel network as a parcel of its own, booked
-- when the counter has it ready.
ALTER TABLE consumer_orders ADD COLUMN delivery_parcel_id TEXT REFERENCES parcels (id);
