-- The user's own identity check: the latest submission per user, and the platform's review.
CREATE TABLE identity_checks (
  user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
  status TEXT NOT NULL CHECK (status IN ('not_submitted', 'pending', 'verified', 'rejected')),
  document_type TEXT CHECK (document_type IN ('national_id', 'passport', 'alien_id')),
  document_number TEXT,
  document_name TEXT,
  submitted_at INTEGER,
  reviewed_at INTEGER,
  counter_checked_at INTEGER,
  rejection_reason TEXT,
  requested_at INTEGER,
  request_reason TEXT
);

-- ID pictures are kept apart from shop photos and never served.
CREATE TABLE identity_pictures (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  role TEXT NOT NULL CHECK (role IN ('document', 'selfie')),
  content_type TEXT NOT NULL,
  bytes BLOB NOT NULL,
  created_at INTEGER NOT NULL
);

-- Photos that are shown to buyers (products, posts).
CREATE TABLE media_photos (
  id TEXT PRIMARY KEY,
  owner_user_id TEXT REFERENCES users (id) ON DELETE SET NULL,
  content_type TEXT NOT NULL,
  extension TEXT NOT NULL,
  bytes BLOB NOT NULL,
  created_at INTEGER NOT NULL
);

CREATE TABLE buyer_requirements (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  badge_label TEXT NOT NULL,
  stage TEXT NOT NULL CHECK (stage IN ('checkout', 'handover')),
  requires_upload INTEGER NOT NULL DEFAULT 0,
  minimum_age INTEGER,
  position INTEGER NOT NULL
);
