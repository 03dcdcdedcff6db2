-- The debts book: debts also recorded by hand (no sale, phone optional), their repayments,
-- and what a counter earns on parcels it sends or hands over.
CREATE TABLE kiosk_debts_book (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  sale_id TEXT REFERENCES kiosk_sales (id) ON DELETE CASCADE,
  customer_phone TEXT,
  customer_name TEXT,
  amount REAL NOT NULL CHECK (amount > 0),
  balance REAL NOT NULL CHECK (balance >= 0),
  created_at TEXT NOT NULL
);
INSERT INTO kiosk_debts_book (id, org_id, sale_id, customer_phone, customer_name, amount, balance, created_at)
  SELECT id, org_id, sale_id, customer_phone, customer_name, amount, balance, created_at FROM kiosk_debts;
DROP TABLE kiosk_debts;
ALTER TABLE kiosk_debts_book RENAME TO kiosk_debts;
CREATE INDEX kiosk_debts_org ON kiosk_debts (org_id, created_at);

CREATE TABLE kiosk_debt_payments (
  id TEXT PRIMARY KEY,
  debt_id TEXT NOT NULL REFERENCES kiosk_debts (id) ON DELETE CASCADE,
  amount REAL NOT NULL CHECK (amount > 0),
  method TEXT NOT NULL CHECK (method IN ('cash', 'mpesa', 'card')),
  recorded_by TEXT REFERENCES users (id),
  at TEXT NOT NULL
);
CREATE INDEX kiosk_debt_payments_debt ON kiosk_debt_payments (debt_id, at);

CREATE TABLE kiosk_parcel_earnings (
  id TEXT PRIMARY KEY,
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  tracking_code TEXT NOT NULL,
  -- the counter's part in the parcel's journey
  role TEXT NOT NULL,
  amount REAL NOT NULL CHECK (amount >= 0),
  paid INTEGER NOT NULL DEFAULT 0,
  at TEXT NOT NULL
);
CREATE INDEX kiosk_parcel_earnings_org ON kiosk_parcel_earnings (org_id, at);
