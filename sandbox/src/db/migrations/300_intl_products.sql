-- Headquarters products shipped from abroad: the logistics partner that carries them and its fee
-- per unit, and what an international order was charged for that leg.
ALTER TABLE hq_products ADD COLUMN intl_partner_id TEXT REFERENCES intl_partners (id);
ALTER TABLE hq_products ADD COLUMN intl_fee_per_unit REAL;
ALTER TABLE consumer_orders ADD COLUMN intl_partner_id TEXT;
ALTER TABLE consumer_orders ADD COLUMN intl_delivery_fee REAL NOT NULL DEFAULT 0;
