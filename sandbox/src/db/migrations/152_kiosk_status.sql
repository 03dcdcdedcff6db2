-- A counter's own status posts are tied to one of its products; the customer feed reads the
-- product's catalogue entry, the counter's list reads the product itself.
ALTER TABLE status_posts ADD COLUMN local_product_id TEXT REFERENCES local_products (id) ON DELETE SET NULL;
CREATE INDEX status_posts_local_product ON status_posts (local_product_id);

-- What the platform lets each counter hold; a counter without a row gets the defaults.
CREATE TABLE kiosk_status_limits (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  max_live INTEGER NOT NULL,
  max_video_seconds INTEGER NOT NULL,
  max_per_product INTEGER NOT NULL,
  ttl_days INTEGER NOT NULL
);
