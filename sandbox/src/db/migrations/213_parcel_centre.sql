-- A counter as a neighbourhood parcel centre: its application and review, the agreement it
-- accepted, and parcels handed over at its counter (to the recipient or to a rider).

CREATE TABLE parcel_centre_agreement_versions (
  version TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  summary TEXT NOT NULL,
  sections TEXT NOT NULL,
  published_at TEXT NOT NULL
);

CREATE TABLE kiosk_parcel_centres (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  status TEXT NOT NULL CHECK (status IN ('approved', 'pending', 'declined', 'none')),
  note TEXT,
  id_number TEXT,
  -- the agreement version the application accepted
  agreement_version TEXT REFERENCES parcel_centre_agreement_versions (version),
  -- JSON list: close-up then building
  images TEXT NOT NULL DEFAULT '[]',
  open_time TEXT,
  close_time TEXT,
  applied_by TEXT REFERENCES users (id),
  applied_at TEXT
);

ALTER TABLE parcels ADD COLUMN released_at INTEGER;
ALTER TABLE parcels ADD COLUMN released_by TEXT REFERENCES users (id);
ALTER TABLE parcels ADD COLUMN release_id_number TEXT;
ALTER TABLE parcels ADD COLUMN release_id_name TEXT;
ALTER TABLE parcels ADD COLUMN collection_pin TEXT;
