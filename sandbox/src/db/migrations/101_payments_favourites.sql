-- Payments the platform created to be paid by card, and every charge actually run on them.
CREATE TABLE card_payments (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  amount REAL NOT NULL CHECK (amount > 0),
  description TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('awaiting_payment', 'pending', 'completed', 'failed')),
  created_at INTEGER NOT NULL,
  paid_at INTEGER
);

CREATE TABLE card_charges (
  id TEXT PRIMARY KEY,
  payment_id TEXT NOT NULL REFERENCES card_payments (id) ON DELETE CASCADE,
  status TEXT NOT NULL,
  brand TEXT,
  last4 TEXT NOT NULL,
  created_at INTEGER NOT NULL
);

-- Saved cards keep only what may be shown; `behaviour` is the test card's outcome.
CREATE TABLE payment_methods (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  type TEXT NOT NULL CHECK (type IN ('card', 'mpesa')),
  is_default INTEGER NOT NULL DEFAULT 0,
  brand TEXT,
  last4 TEXT,
  expiry_month INTEGER,
  expiry_year INTEGER,
  phone TEXT,
  behaviour TEXT NOT NULL DEFAULT 'approve' CHECK (behaviour IN ('approve', 'decline', 'confirm')),
  created_at INTEGER NOT NULL
);

CREATE TABLE favourites (
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  item_id TEXT NOT NULL,
  status_id TEXT,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, kind, item_id)
);
