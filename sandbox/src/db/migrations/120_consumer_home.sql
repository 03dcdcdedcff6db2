-- What the consumer's home, search and status posts read: neighbourhoods, where a customer is,
-- the outlets around them with what they sell, hot deals, status posts with their views and
-- likes, invites and what the account hub counts.

CREATE TABLE neighborhoods (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  -- "Kilimani, Nairobi"
  label TEXT NOT NULL,
  lat REAL NOT NULL,
  lng REAL NOT NULL,
  position INTEGER NOT NULL DEFAULT 0
);

-- Where a customer shops from: a neighbourhood, or a pin with a label.
CREATE TABLE consumer_locations (
  user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
  neighborhood_id TEXT REFERENCES neighborhoods (id),
  location_label TEXT,
  lat REAL,
  lng REAL
);

-- An outlet as customers see it: its category and where it stands.
CREATE TABLE consumer_outlets (
  org_id TEXT PRIMARY KEY REFERENCES organisations (id) ON DELETE CASCADE,
  category_code TEXT NOT NULL REFERENCES outlet_categories (code),
  neighborhood_id TEXT NOT NULL REFERENCES neighborhoods (id),
  lat REAL NOT NULL,
  lng REAL NOT NULL
);

-- Everything a customer can find: headquarters products, outlets' own items, deals,
-- experiences (events), stays (hotels) and bookable services.
CREATE TABLE catalogue_items (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('product', 'shop_item', 'deal', 'event', 'hotel', 'service')),
  org_id TEXT REFERENCES organisations (id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  description TEXT,
  category TEXT,
  price REAL,
  list_price REAL,
  price_from INTEGER NOT NULL DEFAULT 0,
  duration_minutes INTEGER,
  venue TEXT,
  image_url TEXT,
  emoji TEXT,
  has_options INTEGER NOT NULL DEFAULT 0,
  -- units left; null when not limited
  stock INTEGER,
  moq INTEGER,
  position INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX catalogue_items_kind ON catalogue_items (kind, position);

CREATE TABLE hot_deals (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL CHECK (kind IN ('deal', 'event', 'stay', 'shop_item', 'product')),
  ref_id TEXT NOT NULL REFERENCES catalogue_items (id) ON DELETE CASCADE,
  subtitle TEXT,
  badge TEXT,
  points INTEGER,
  -- shown only to customers of this neighbourhood; null for everyone
  neighborhood_id TEXT REFERENCES neighborhoods (id),
  position INTEGER NOT NULL DEFAULT 0
);

-- Pictures and clips are made when the sandbox is seeded; nothing is downloaded.
CREATE TABLE status_media (
  name TEXT PRIMARY KEY,
  content_type TEXT NOT NULL,
  bytes BLOB NOT NULL
);

-- A status post by an outlet (org_id set) or by the platform (org_id null).
CREATE TABLE status_posts (
  id TEXT PRIMARY KEY,
  org_id TEXT REFERENCES organisations (id) ON DELETE CASCADE,
  subject TEXT NOT NULL
    CHECK (subject IN ('outlet_product', 'partner_product', 'deal', 'stay', 'experience')),
  item_id TEXT REFERENCES catalogue_items (id) ON DELETE SET NULL,
  kind TEXT NOT NULL CHECK (kind IN ('image', 'video')),
  media_name TEXT NOT NULL REFERENCES status_media (name),
  poster_name TEXT REFERENCES status_media (name),
  duration_ms INTEGER,
  has_audio INTEGER,
  caption TEXT,
  search_text TEXT NOT NULL DEFAULT '',
  likes_before INTEGER NOT NULL DEFAULT 0,
  posted_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX status_posts_org ON status_posts (org_id, posted_at);

CREATE TABLE status_views (
  post_id TEXT NOT NULL REFERENCES status_posts (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  watched_at INTEGER NOT NULL,
  PRIMARY KEY (post_id, user_id)
);

CREATE TABLE status_likes (
  post_id TEXT NOT NULL REFERENCES status_posts (id) ON DELETE CASCADE,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  liked_at INTEGER NOT NULL,
  PRIMARY KEY (post_id, user_id)
);

CREATE TABLE consumer_invites (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users (id) ON DELETE CASCADE,
  type TEXT NOT NULL,
  ref_id TEXT NOT NULL,
  phone TEXT NOT NULL,
  channel TEXT NOT NULL CHECK (channel IN ('notification', 'whatsapp', 'sms')),
  created_at INTEGER NOT NULL
);

-- What the account hub counts about a customer (points live in the points ledger).
CREATE TABLE consumer_stats (
  user_id TEXT PRIMARY KEY REFERENCES users (id) ON DELETE CASCADE,
  causes_supported INTEGER NOT NULL DEFAULT 0
);
