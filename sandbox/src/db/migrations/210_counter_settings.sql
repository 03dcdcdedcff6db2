-- A counter's week of opening hours, one row per weekday (0 = Sunday). A counter without rows
-- trades on one set of hours for every day (the "legacy" week).
CREATE TABLE kiosk_opening_hours (
  org_id TEXT NOT NULL REFERENCES organisations (id) ON DELETE CASCADE,
  weekday INTEGER NOT NULL CHECK (weekday BETWEEN 0 AND 6),
  closed INTEGER NOT NULL DEFAULT 0,
  -- HH:MM, 24-hour; null on a closed day
  opens TEXT,
  closes TEXT,
  PRIMARY KEY (org_id, weekday)
);
