import { hashPin } from '../../auth/pin-hash';
import { allPersonas, organisations } from '../personas';
import type { SeedScenario } from '../scenario';

// Hashing is slow on purpose; a reset reuses the hashes made earlier in this process.
const pinHashes = new Map<string, Promise<string>>();

function pinHashFor(phone: string, pin: string): Promise<string> {
  const key = `${phone}:${pin}`;
  let hash = pinHashes.get(key);
  if (!hash) {
    hash = hashPin(pin);
    pinHashes.set(key, hash);
  }
  return hash;
}

export const accountsScenario: SeedScenario = {
  name: 'accounts',
  description: 'the demo personas with their roles and organisations',
  async seed({ db, now }) {
    const hashes = await Promise.all(
      allPersonas.map((persona) => pinHashFor(persona.phone, persona.pin)),
    );
    const createdAt = new Date(now).toISOString();
    db.transaction(() => {
      const org = db.prepare('INSERT INTO organisations (id, kind, name) VALUES (?, ?, ?)');
      for (const { id, kind, name } of Object.values(organisations)) org.run(id, kind, name);
      const user = db.prepare(
        `INSERT INTO users (id, phone, full_name, pin_hash, pin_change_required, imported_from, referral_code, created_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
      );
      const role = db.prepare(
        `INSERT INTO user_roles (id, user_id, role, org_id, activated, is_default, position, created_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?)`,
      );
      allPersonas.forEach((persona, index) => {
        user.run(
          persona.userId,
          persona.phone,
          persona.fullName,
          hashes[index],
          persona.pinChangeRequired ? 1 : 0,
          persona.importedFrom ?? null,
          persona.referralCode,
          createdAt,
        );
        persona.roles.forEach((r, position) =>
          role.run(
            r.userRoleId,
            persona.userId,
            r.role,
            r.orgId ?? null,
            r.activated ? 1 : 0,
            position === 0 ? 1 : 0,
            position,
            createdAt,
          ),
        );
      });
    })();
  },
};
