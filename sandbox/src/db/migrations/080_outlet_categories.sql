-- Outlet categories: the client labels every outlet with its category's icon and name.
CREATE TABLE outlet_categories (
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  icon TEXT NOT NULL,
  position INTEGER NOT NULL
);
