-- Accounts, roles, sign-in sessions and the one-time-code flows.
CREATE TABLE organisations (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('kiosk', 'hub', 'outlet', 'platform')),
  name TEXT NOT NULL
);

CREATE TABLE users (
  id TEXT PRIMARY KEY,
  phone TEXT NOT NULL UNIQUE,
  full_name TEXT NOT NULL,
  pin_hash TEXT NOT NULL,
  pin_change_required INTEGER NOT NULL DEFAULT 0,
  imported_from TEXT,
  avatar_url TEXT,
  referral_code TEXT NOT NULL UNIQUE,
  referred_by TEXT REFERENCES users (id),
  status TEXT NOT NULL DEFAULT 'active' CHECK (status IN ('active', 'frozen')),
  created_at TEXT NOT NULL
);

-- A user-and-role pairing; access tokens are issued for one of these.
CREATE TABLE user_roles (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  role TEXT NOT NULL,
  org_id TEXT REFERENCES organisations (id),
  activated INTEGER NOT NULL DEFAULT 1,
  -- the role a fresh sign-in opens with (the one last switched to)
  is_default INTEGER NOT NULL DEFAULT 0,
  position INTEGER NOT NULL DEFAULT 0,
  created_at TEXT NOT NULL,
  UNIQUE (user_id, role, org_id)
);
CREATE INDEX user_roles_user ON user_roles (user_id);

-- One sign-in of one device; refresh tokens rotate within it.
CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  user_role_id TEXT NOT NULL REFERENCES user_roles (id),
  device_id TEXT,
  device_label TEXT,
  device_platform TEXT,
  device_version TEXT,
  created_at INTEGER NOT NULL,
  last_seen_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  revoked_at INTEGER
);
CREATE INDEX sessions_user ON sessions (user_id);

-- Only sha256 digests of refresh tokens are kept; a used one is never accepted again.
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions (id) ON DELETE CASCADE,
  issued_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE INDEX refresh_tokens_session ON refresh_tokens (session_id);

-- Consecutive wrong PINs per phone number, known or not.
CREATE TABLE pin_attempts (
  phone TEXT PRIMARY KEY,
  failures INTEGER NOT NULL,
  locked_until INTEGER
);

-- Registrations waiting for their code and PIN.
CREATE TABLE pending_registrations (
  phone TEXT PRIMARY KEY,
  full_name TEXT NOT NULL,
  referred_by TEXT REFERENCES users (id),
  created_at INTEGER NOT NULL
);

CREATE TABLE otp_codes (
  id TEXT PRIMARY KEY,
  phone TEXT NOT NULL,
  purpose TEXT NOT NULL CHECK (purpose IN ('register', 'reset_pin')),
  code_hash TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL,
  consumed_at INTEGER
);
CREATE INDEX otp_codes_phone ON otp_codes (phone, purpose);

-- Proof that a phone passed its code, spent once on setting the PIN.
CREATE TABLE verification_tokens (
  token_hash TEXT PRIMARY KEY,
  phone TEXT NOT NULL,
  purpose TEXT NOT NULL CHECK (purpose IN ('register', 'reset_pin')),
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
