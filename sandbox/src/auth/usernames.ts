import type { Db } from '../db/database';
import { Problem } from '../http/problem';

// One namespace for the handles of people and outlets, so "@name" always means one of them.

export const USERNAME_TAKEN = 'That username is taken. Try another one.';

const USERNAME = /^[a-z0-9]{3,30}$/;

export function isUsername(text: string): boolean {
  return USERNAME.test(text);
}

export function userUsername(db: Db, userId: string): string | null {
  const row = db.prepare('SELECT username FROM usernames WHERE user_id = ?').get(userId) as
    { username: string } | undefined;
  return row?.username ?? null;
}

export function outletUsername(db: Db, orgId: string): string | null {
  const row = db.prepare('SELECT username FROM usernames WHERE org_id = ?').get(orgId) as
    { username: string } | undefined;
  return row?.username ?? null;
}

/** Gives the handle to one user or outlet; another holder of it is refused with 409. */
export function claimUsername(
  db: Db,
  owner: { userId: string } | { orgId: string },
  username: string,
): void {
  const column = 'userId' in owner ? 'user_id' : 'org_id';
  const id = 'userId' in owner ? owner.userId : owner.orgId;
  db.transaction(() => {
    const holder = db
      .prepare('SELECT user_id, org_id FROM usernames WHERE username = ?')
      .get(username) as { user_id: string | null; org_id: string | null } | undefined;
    if (holder) {
      if ((column === 'user_id' ? holder.user_id : holder.org_id) === id) return;
      throw Problem.conflict(USERNAME_TAKEN);
    }
    db.prepare(`DELETE FROM usernames WHERE ${column} = ?`).run(id);
    db.prepare(`INSERT INTO usernames (username, ${column}) VALUES (?, ?)`).run(username, id);
  })();
}
