-- The shopping helper's name per customer; a customer without a row has the unnamed "Twin".
CREATE TABLE twin_helpers (
  user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  named_at INTEGER NOT NULL
);
