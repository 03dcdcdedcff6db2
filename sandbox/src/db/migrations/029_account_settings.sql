-- Settings and account security: handles, notification channels, the codes that confirm a PIN
-- or phone change, uploaded pictures, closed accounts and the legal documents.

-- One namespace for the handles of people and outlets, so "@name" always means one of them.
CREATE TABLE usernames (
  username TEXT PRIMARY KEY,
  user_id TEXT UNIQUE REFERENCES users (id) ON DELETE CASCADE,
  org_id TEXT UNIQUE REFERENCES organisations (id) ON DELETE CASCADE,
  CHECK ((user_id IS NULL) <> (org_id IS NULL))
);

CREATE TABLE notification_prefs (
  user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
  in_app INTEGER NOT NULL DEFAULT 1,
  push INTEGER NOT NULL DEFAULT 1,
  sms INTEGER NOT NULL DEFAULT 1
);

-- Codes sent to the registered number before a signed-in user changes the PIN or the number.
CREATE TABLE account_codes (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  purpose TEXT NOT NULL CHECK (purpose IN ('change_pin', 'change_phone')),
  phone TEXT NOT NULL,
  code_hash TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  consumed_at INTEGER
);
CREATE INDEX account_codes_user ON account_codes (user_id, purpose);

-- Uploaded pictures live in the database; their names are made here, never taken from a request.
CREATE TABLE media_files (
  id TEXT PRIMARY KEY,
  owner_user_id TEXT REFERENCES users (id) ON DELETE SET NULL,
  kind TEXT NOT NULL CHECK (kind IN ('avatar')),
  content_type TEXT NOT NULL,
  extension TEXT NOT NULL,
  bytes BLOB NOT NULL,
  created_at INTEGER NOT NULL
);

-- A closed account keeps its row (sales and orders point at it) but loses its number and name.
CREATE TABLE closed_accounts (
  user_id TEXT PRIMARY KEY REFERENCES users (id),
  phone TEXT NOT NULL,
  closed_at INTEGER NOT NULL
);

CREATE TABLE agreements (
  name TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  summary TEXT NOT NULL,
  version TEXT NOT NULL,
  -- JSON list of { title, items: [text] }
  sections TEXT NOT NULL
);
