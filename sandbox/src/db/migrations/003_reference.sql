-- Reference lists the client reads at start: countries with dial codes and display currencies.
CREATE TABLE countries (
  code TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  phone_code TEXT NOT NULL,
  position INTEGER NOT NULL
);

CREATE TABLE currencies (
  code TEXT PRIMARY KEY,
  symbol TEXT NOT NULL,
  flag TEXT,
  name TEXT NOT NULL,
  -- how many KES one unit is worth
  rate REAL NOT NULL,
  position INTEGER NOT NULL
);
