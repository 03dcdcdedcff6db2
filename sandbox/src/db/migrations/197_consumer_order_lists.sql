-- The consumer's own view of outlet and warehouse orders: removed from their list on their side
-- only, and how far a warehouse order has gone once paid (moved by a sandbox control).
ALTER TABLE consumer_orders ADD COLUMN hidden_for_consumer INTEGER NOT NULL DEFAULT 0;
ALTER TABLE consumer_orders ADD COLUMN hq_progress TEXT
  CHECK (hq_progress IN ('dispatched', 'at_kiosk', 'delivered', 'completed'));
-- the PIN read out when a paid warehouse order is handed over, made when it is first shown
ALTER TABLE consumer_orders ADD COLUMN collection_pin TEXT;
