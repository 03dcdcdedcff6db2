-- Platform notifications, the help centre, and the plain team chat: support conversations with
-- the platform's admins and shop conversations between a customer and an outlet's team.

CREATE TABLE notifications (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  -- set when the notice only concerns one of the user's roles
  user_role_id TEXT REFERENCES user_roles (id) ON DELETE CASCADE,
  title TEXT NOT NULL,
  body TEXT NOT NULL DEFAULT '',
  type TEXT NOT NULL DEFAULT 'system',
  reference_type TEXT,
  reference_id TEXT,
  read_at TEXT,
  created_at TEXT NOT NULL,
  -- insertion order, so notices made in the same millisecond still sort newest first
  sequence INTEGER NOT NULL
);
CREATE INDEX notifications_user ON notifications (user_id, created_at);

CREATE TABLE help_articles (
  slug TEXT PRIMARY KEY,
  title TEXT NOT NULL,
  body TEXT NOT NULL,
  position INTEGER NOT NULL
);

CREATE TABLE team_conversations (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('support', 'shop')),
  customer_user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  -- the outlet whose whole team answers a shop conversation; none for support
  org_id TEXT REFERENCES organisations (id) ON DELETE CASCADE,
  handler_user_id TEXT REFERENCES users (id) ON DELETE SET NULL,
  status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'closed')),
  created_at TEXT NOT NULL,
  last_message_at TEXT,
  CHECK ((kind = 'shop') = (org_id IS NOT NULL))
);
CREATE INDEX team_conversations_customer ON team_conversations (customer_user_id, kind, status);
CREATE INDEX team_conversations_org ON team_conversations (org_id);

CREATE TABLE team_messages (
  id TEXT PRIMARY KEY,
  conversation_id TEXT NOT NULL REFERENCES team_conversations (id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('text', 'product', 'system')),
  body TEXT NOT NULL,
  sender_user_id TEXT REFERENCES users (id) ON DELETE SET NULL,
  sender_name TEXT,
  from_team INTEGER NOT NULL,
  reply_to_id TEXT REFERENCES team_messages (id) ON DELETE SET NULL,
  edited_at TEXT,
  deleted_at TEXT,
  created_at TEXT NOT NULL,
  sequence INTEGER NOT NULL
);
CREATE INDEX team_messages_conversation ON team_messages (conversation_id, sequence);

-- How far each reader has read a conversation.
CREATE TABLE team_reads (
  conversation_id TEXT NOT NULL REFERENCES team_conversations (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  read_sequence INTEGER NOT NULL,
  PRIMARY KEY (conversation_id, user_id)
);

-- The support admin's scripted answers, written into the conversation once they fall due.
CREATE TABLE team_scripted_replies (
  id TEXT PRIMARY KEY,
  conversation_id TEXT NOT NULL REFERENCES team_conversations (id) ON DELETE CASCADE,
  body TEXT NOT NULL,
  -- the admin joins the conversation with this reply
  joins INTEGER NOT NULL DEFAULT 0,
  -- the admin closes the conversation after this reply
  closes INTEGER NOT NULL DEFAULT 0,
  due_at INTEGER NOT NULL
);
CREATE INDEX team_scripted_replies_due ON team_scripted_replies (conversation_id, due_at);
