-- How a counter is paid out (its method and schedule), its storefront photos and category, and
-- the identity review that unlocks cash-outs of its wallet.

ALTER TABLE kiosk_settings ADD COLUMN outlet_category TEXT;
-- JSON list: close-up then building
ALTER TABLE kiosk_settings ADD COLUMN storefront_images TEXT NOT NULL DEFAULT '[]';

CREATE TABLE kiosk_payout_settings (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  frequency TEXT NOT NULL DEFAULT 'daily' CHECK (frequency IN ('per_order', 'daily', 'weekly')),
  method TEXT CHECK (method IN ('mpesa_till', 'mpesa_paybill', 'pochi', 'mobile_phone', 'bank_account')),
  -- JSON: phone, tillNumber, paybillNumber, accountNumber, bank, accountName
  details TEXT NOT NULL DEFAULT '{}',
  updated_by TEXT REFERENCES users (id),
  updated_at TEXT
);

CREATE TABLE kiosk_cashout_verifications (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  status TEXT NOT NULL CHECK (status IN ('pending', 'approved', 'declined')),
  note TEXT,
  id_number TEXT NOT NULL,
  submitted_by TEXT REFERENCES users (id),
  submitted_at TEXT NOT NULL,
  reviewed_at TEXT
);
