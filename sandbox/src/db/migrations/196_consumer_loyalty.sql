-- The rest of the consumer's loyalty: manufacturer tokens, sponsored rewards redeemed in the app,
-- points a partner gave that only its branches take, and the phone book of people on Tawindo.

ALTER TABLE partner_rewards ADD COLUMN description TEXT;
ALTER TABLE partner_rewards ADD COLUMN restriction_note TEXT;
-- a points-only reward the customer may take in the app instead of at a branch
ALTER TABLE partner_rewards ADD COLUMN redeem_in_app INTEGER NOT NULL DEFAULT 0;

CREATE TABLE partner_reward_app_redemptions (
  id TEXT PRIMARY KEY,
  beneficiary_id TEXT NOT NULL REFERENCES partner_reward_beneficiaries (id) ON DELETE CASCADE,
  points_awarded INTEGER NOT NULL,
  at TEXT NOT NULL
);

CREATE TABLE partner_points (
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  partner_id TEXT NOT NULL,
  partner_name TEXT NOT NULL,
  balance INTEGER NOT NULL DEFAULT 0 CHECK (balance >= 0),
  PRIMARY KEY (user_id, partner_id)
);

-- Promo codes printed on products; each works once.
CREATE TABLE manufacturer_tokens (
  code TEXT PRIMARY KEY,
  product_name TEXT NOT NULL,
  -- what a retailer is paid back for the token; the customer earns half its value in points
  cashback_kes REAL NOT NULL CHECK (cashback_kes > 0),
  claimed_by TEXT REFERENCES users (id) ON DELETE SET NULL,
  claimed_at TEXT,
  points INTEGER
);
CREATE INDEX manufacturer_tokens_claimed_by ON manufacturer_tokens (claimed_by);

CREATE TABLE contacts (
  id TEXT PRIMARY KEY,
  owner_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  phone TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (owner_id, phone)
);
