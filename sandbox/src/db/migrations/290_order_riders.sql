-- The rider carrying a warehouse order (outlet orders keep theirs on the counter's record).
ALTER TABLE consumer_orders ADD COLUMN agent_user_id TEXT REFERENCES users (id);
