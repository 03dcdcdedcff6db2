-- Cash-outs of a staff wallet (a counter's, an agent's, a hub operator's) to M-Pesa.
-- The amount leaves the wallet when requested and is held ("locked") until it is paid out,
-- or goes back when the payout is rejected or fails.
CREATE TABLE payouts (
  id TEXT PRIMARY KEY,
  owner_id TEXT NOT NULL,
  requested_by TEXT NOT NULL REFERENCES users (id),
  amount REAL NOT NULL CHECK (amount > 0),
  method TEXT NOT NULL,
  phone TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN
    ('requested', 'processing', 'paid', 'completed', 'failed', 'rejected')),
  external_ref TEXT,
  reason TEXT,
  at TEXT NOT NULL,
  sequence INTEGER NOT NULL
);
CREATE INDEX payouts_owner ON payouts (owner_id, sequence);
