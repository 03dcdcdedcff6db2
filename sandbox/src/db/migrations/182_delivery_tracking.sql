-- Where a deal delivery starts and ends on the map, whether the customer removed it from their
-- list, and the rider's last reported position on it.
ALTER TABLE deal_orders ADD COLUMN origin_lat REAL;
ALTER TABLE deal_orders ADD COLUMN origin_lng REAL;
ALTER TABLE deal_orders ADD COLUMN dest_lat REAL;
ALTER TABLE deal_orders ADD COLUMN dest_lng REAL;
ALTER TABLE deal_orders ADD COLUMN hidden_for_consumer INTEGER NOT NULL DEFAULT 0;

CREATE TABLE delivery_positions (
  order_id TEXT PRIMARY KEY REFERENCES deal_orders (id) ON DELETE CASCADE,
  lat REAL NOT NULL,
  lng REAL NOT NULL,
  at TEXT NOT NULL
);
