-- End-to-end encrypted chats: the platform keeps public keys, ciphertext and wrapped keys only.
CREATE TABLE chat_keys (
  fingerprint TEXT NOT NULL,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  public_key_jwk TEXT NOT NULL,
  created_at TEXT NOT NULL,
  retired_at TEXT,
  PRIMARY KEY (user_id, fingerprint)
);

CREATE TABLE chat_conversations (
  id TEXT PRIMARY KEY,
  -- The pair in id order, so one conversation per pair.
  user_low TEXT NOT NULL REFERENCES users (id),
  user_high TEXT NOT NULL REFERENCES users (id),
  created_at TEXT NOT NULL,
  last_message_at TEXT,
  UNIQUE (user_low, user_high)
);

-- One side's view of a conversation: read mark, own timer, and what it deleted.
CREATE TABLE chat_conversation_sides (
  conversation_id TEXT NOT NULL REFERENCES chat_conversations (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id),
  read_sequence INTEGER NOT NULL DEFAULT 0,
  hours INTEGER,
  cleared_sequence INTEGER NOT NULL DEFAULT 0,
  hidden INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (conversation_id, user_id)
);

CREATE TABLE chat_messages (
  id TEXT PRIMARY KEY,
  conversation_id TEXT NOT NULL REFERENCES chat_conversations (id) ON DELETE CASCADE,
  sequence INTEGER NOT NULL,
  sender_id TEXT NOT NULL REFERENCES users (id),
  ciphertext TEXT NOT NULL,
  nonce TEXT NOT NULL,
  sender_key_fp TEXT,
  peer_key_fp TEXT,
  awaiting_peer_key INTEGER NOT NULL DEFAULT 0,
  media_id TEXT,
  reply_to_id TEXT,
  created_at TEXT NOT NULL,
  edited_at TEXT,
  deleted_at TEXT,
  expires_at TEXT
);
CREATE INDEX chat_messages_by_conversation ON chat_messages (conversation_id, sequence);

CREATE TABLE chat_message_keys (
  message_id TEXT NOT NULL REFERENCES chat_messages (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL,
  recipient_key_fp TEXT NOT NULL,
  wrapper_key_fp TEXT NOT NULL,
  wrapped_key TEXT NOT NULL,
  wrap_nonce TEXT NOT NULL
);
CREATE INDEX chat_message_keys_by_message ON chat_message_keys (message_id);

-- Messages one side deleted for itself only.
CREATE TABLE chat_hidden_messages (
  message_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  PRIMARY KEY (message_id, user_id)
);

-- Encrypted attachments: opaque bytes.
CREATE TABLE chat_media (
  id TEXT PRIMARY KEY,
  owner_user_id TEXT NOT NULL REFERENCES users (id),
  bytes BLOB NOT NULL,
  size INTEGER NOT NULL,
  created_at TEXT NOT NULL
);

CREATE TABLE chat_groups (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  created_by TEXT NOT NULL REFERENCES users (id),
  created_at TEXT NOT NULL,
  last_message_at TEXT
);

CREATE TABLE chat_group_members (
  group_id TEXT NOT NULL REFERENCES chat_groups (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id),
  role TEXT NOT NULL CHECK (role IN ('admin', 'member')),
  status TEXT NOT NULL CHECK (status IN ('invited', 'active')),
  invited_by TEXT REFERENCES users (id),
  invited_at TEXT,
  joined_at TEXT,
  read_sequence INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (group_id, user_id)
);

-- The group key sealed for one member key; the wrapper is the member who sealed it.
CREATE TABLE chat_group_wraps (
  group_id TEXT NOT NULL REFERENCES chat_groups (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL,
  member_key_fp TEXT NOT NULL,
  wrapper_user_id TEXT NOT NULL,
  wrapper_key_fp TEXT NOT NULL,
  wrapped_key TEXT NOT NULL,
  wrap_nonce TEXT NOT NULL,
  created_at TEXT NOT NULL,
  PRIMARY KEY (group_id, user_id, member_key_fp)
);

CREATE TABLE chat_group_messages (
  id TEXT PRIMARY KEY,
  group_id TEXT NOT NULL REFERENCES chat_groups (id) ON DELETE CASCADE,
  sequence INTEGER NOT NULL,
  sender_id TEXT NOT NULL REFERENCES users (id),
  ciphertext TEXT NOT NULL,
  nonce TEXT NOT NULL,
  media_id TEXT,
  reply_to_id TEXT,
  created_at TEXT NOT NULL,
  edited_at TEXT,
  deleted_at TEXT
);

CREATE TABLE chat_drive_files (
  id TEXT PRIMARY KEY,
  owner_user_id TEXT NOT NULL REFERENCES users (id),
  name TEXT NOT NULL,
  mime TEXT NOT NULL,
  bytes BLOB NOT NULL,
  size INTEGER NOT NULL,
  created_at TEXT NOT NULL
);

CREATE TABLE chat_drive_shares (
  id TEXT PRIMARY KEY,
  file_id TEXT NOT NULL REFERENCES chat_drive_files (id) ON DELETE CASCADE,
  phone TEXT NOT NULL,
  created_at TEXT NOT NULL,
  UNIQUE (file_id, phone)
);

CREATE TABLE chat_settings (
  user_id TEXT PRIMARY KEY REFERENCES users (id),
  default_hours INTEGER NOT NULL DEFAULT 0,
  plan_id TEXT,
  plan_expires_at TEXT
);

CREATE TABLE chat_platform_invites (
  phone TEXT NOT NULL,
  invited_by TEXT NOT NULL REFERENCES users (id),
  created_at TEXT NOT NULL,
  PRIMARY KEY (phone, invited_by)
);
