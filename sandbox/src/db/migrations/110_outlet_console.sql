-- The outlet console: a partner's branch that sells deals, hands deal orders to riders, awards
-- and redeems points at its counter, hands out the partner's rewards and withdraws its earnings.

CREATE TABLE outlet_branches (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  partner_id TEXT NOT NULL,
  partner_name TEXT NOT NULL,
  -- points the partner gave the branch to hand out as awards
  allocation_remaining INTEGER NOT NULL DEFAULT 0 CHECK (allocation_remaining >= 0),
  -- where payouts settle; set by the partner's admin
  settlement_method TEXT,
  settlement_number TEXT,
  settlement_ref TEXT
);

CREATE TABLE partner_deals (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  category_name TEXT,
  deal_price REAL NOT NULL CHECK (deal_price >= 0),
  original_price REAL,
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'ended')),
  position INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX partner_deals_org ON partner_deals (org_id, position);

-- Deals a consumer claimed, to be used at the branch that sells them.
CREATE TABLE partner_deal_claims (
  id TEXT PRIMARY KEY,
  deal_id TEXT NOT NULL REFERENCES partner_deals (id) ON DELETE CASCADE,
  consumer_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  status TEXT NOT NULL DEFAULT 'claimed' CHECK (status IN ('claimed', 'used')),
  claimed_at TEXT NOT NULL
);
CREATE INDEX partner_deal_claims_consumer ON partner_deal_claims (consumer_user_id);

-- Paid deals to be delivered: the branch accepts, readies and hands them to a rider.
CREATE TABLE deal_orders (
  id TEXT PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  deal_id TEXT NOT NULL REFERENCES partner_deals (id),
  deal_title TEXT NOT NULL,
  consumer_user_id TEXT REFERENCES users (id) ON DELETE SET NULL,
  consumer_name TEXT,
  consumer_phone TEXT NOT NULL,
  dest_area TEXT,
  delivery_address TEXT,
  deal_price REAL NOT NULL,
  delivery_fee REAL NOT NULL DEFAULT 0,
  total REAL NOT NULL,
  status TEXT NOT NULL CHECK (status IN
    ('paid', 'accepted', 'ready', 'dispatched', 'delivered', 'declined', 'cancelled')),
  decline_reason TEXT,
  agent_user_id TEXT REFERENCES users (id),
  agent_code TEXT,
  -- the rider reads it to the branch at collection; the customer's PIN confirms the delivery
  pickup_pin TEXT,
  delivery_pin TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  sequence INTEGER NOT NULL
);
CREATE INDEX deal_orders_org ON deal_orders (org_id, sequence);

-- Every change of a consumer's points balance outside the counter sales.
CREATE TABLE points_ledger (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  delta INTEGER NOT NULL,
  kind TEXT NOT NULL,
  org_id TEXT REFERENCES organisations (id) ON DELETE SET NULL,
  reference_id TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX points_ledger_user ON points_ledger (user_id);

CREATE TABLE outlet_awards (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  consumer_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  points INTEGER NOT NULL CHECK (points > 0),
  deal_id TEXT REFERENCES partner_deals (id),
  awarded_by TEXT NOT NULL REFERENCES users (id),
  created_at TEXT NOT NULL
);

-- A points spend at the branch: initiated by staff, completed only with the code texted to the
-- customer, or cancelled.
CREATE TABLE outlet_redemptions (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  consumer_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  consumer_phone TEXT NOT NULL,
  points INTEGER NOT NULL CHECK (points > 0),
  kes_value REAL NOT NULL,
  status TEXT NOT NULL DEFAULT 'initiated' CHECK (status IN ('initiated', 'completed', 'cancelled')),
  initiated_by TEXT NOT NULL REFERENCES users (id),
  created_at TEXT NOT NULL,
  completed_at TEXT
);

-- One-time codes texted to a customer to confirm a spend at a branch.
CREATE TABLE outlet_customer_codes (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  phone TEXT NOT NULL,
  purpose TEXT NOT NULL CHECK (purpose IN ('redemption', 'reward')),
  reference_id TEXT,
  code_hash TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  consumed_at INTEGER
);
CREATE INDEX outlet_customer_codes_phone ON outlet_customer_codes (org_id, phone, purpose);

-- A partner's reward programmes, their enrolled people and what each branch handed out.
CREATE TABLE partner_rewards (
  id TEXT PRIMARY KEY,
  partner_id TEXT NOT NULL,
  title TEXT NOT NULL,
  frequency TEXT NOT NULL CHECK (frequency IN ('one_time', 'daily', 'weekly', 'monthly')),
  benefit_points INTEGER NOT NULL DEFAULT 0,
  benefit_product TEXT,
  benefit_product_qty INTEGER NOT NULL DEFAULT 0,
  -- what the branch is credited for each unit of the product it hands out
  product_credit REAL NOT NULL DEFAULT 0,
  total_points INTEGER NOT NULL DEFAULT 0,
  points_used INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'ended')),
  position INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE partner_reward_beneficiaries (
  id TEXT PRIMARY KEY,
  reward_id TEXT NOT NULL REFERENCES partner_rewards (id) ON DELETE CASCADE,
  phone TEXT NOT NULL,
  name TEXT,
  UNIQUE (reward_id, phone)
);
CREATE INDEX partner_reward_beneficiaries_phone ON partner_reward_beneficiaries (phone);

CREATE TABLE partner_reward_redemptions (
  id TEXT PRIMARY KEY,
  beneficiary_id TEXT NOT NULL REFERENCES partner_reward_beneficiaries (id) ON DELETE CASCADE,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  where_text TEXT NOT NULL,
  product_qty INTEGER NOT NULL DEFAULT 0,
  points_awarded INTEGER NOT NULL DEFAULT 0,
  outlet_credit REAL NOT NULL DEFAULT 0,
  at TEXT NOT NULL
);

-- Movements of a wallet (the `wallets` row of the same owner), newest last.
CREATE TABLE wallet_transactions (
  id TEXT PRIMARY KEY,
  owner_id TEXT NOT NULL,
  type TEXT NOT NULL,
  direction TEXT NOT NULL CHECK (direction IN ('credit', 'debit')),
  amount REAL NOT NULL CHECK (amount >= 0),
  balance_after REAL NOT NULL,
  at TEXT NOT NULL,
  sequence INTEGER NOT NULL
);
CREATE INDEX wallet_transactions_owner ON wallet_transactions (owner_id, sequence);

CREATE TABLE outlet_cashouts (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  amount REAL NOT NULL CHECK (amount > 0),
  status TEXT NOT NULL DEFAULT 'requested' CHECK (status IN ('requested', 'paid', 'rejected')),
  paid_to TEXT,
  requested_by TEXT NOT NULL REFERENCES users (id),
  requested_at TEXT NOT NULL,
  paid_at TEXT
);
CREATE INDEX outlet_cashouts_org ON outlet_cashouts (org_id, requested_at);
