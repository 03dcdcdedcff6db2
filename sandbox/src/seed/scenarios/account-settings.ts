import { organisations, personas } from '../personas';
import type { SeedScenario } from '../scenario';

/** Handles the demo data starts with; the others have none yet. */
export const seededUsernames = {
  consumer: 'cynthia',
  aminasDuka: 'aminasduka',
} as const;

interface AgreementSeed {
  name: 'terms' | 'privacy';
  title: string;
  summary: string;
  version: string;
  sections: { title: string; items: string[] }[];
}

export const agreements: readonly AgreementSeed[] = [
  {
    name: 'terms',
    title: 'Terms and Conditions',
    summary:
      'The rules for using Tawindo to buy, sell, send parcels and get paid. By creating an account you accept them.',
    version: '2026.1',
    sections: [
      {
        title: 'Your account',
        items: [
          'One account per person; keep your phone number current so codes reach you.',
          'Your PIN is your password. Tawindo staff will never ask you for it.',
          'You may freeze or close your account at any time from Settings.',
        ],
      },
      {
        title: 'Buying and paying',
        items: [
          'Prices are in Kenyan shillings and include VAT where it applies.',
          'Pay only through the platform; transactions arranged outside Tawindo are at your own risk.',
        ],
      },
    ],
  },
  {
    name: 'privacy',
    title: 'Privacy Policy',
    summary: 'What Tawindo keeps about you, why, and how you control it.',
    version: '2026.1',
    sections: [
      {
        title: 'What we keep',
        items: [
          'Your name, phone number and profile picture.',
          'Your orders, payments and parcels, so you can follow and prove them.',
        ],
      },
      {
        title: 'Your choices',
        items: [
          'Turn notification channels on or off in Settings.',
          'Closing your account removes your name, number and picture from it.',
        ],
      },
    ],
  },
];

export const accountSettingsScenario: SeedScenario = {
  name: 'account-settings',
  description: 'the legal documents and the demo usernames of a customer and an outlet',
  seed({ db }) {
    db.transaction(() => {
      const agreement = db.prepare(
        'INSERT INTO agreements (name, title, summary, version, sections) VALUES (?, ?, ?, ?, ?)',
      );
      for (const a of agreements) {
        agreement.run(a.name, a.title, a.summary, a.version, JSON.stringify(a.sections));
      }
      db.prepare('INSERT INTO usernames (username, user_id) VALUES (?, ?)').run(
        seededUsernames.consumer,
        personas.consumer.userId,
      );
      db.prepare('INSERT INTO usernames (username, org_id) VALUES (?, ?)').run(
        seededUsernames.aminasDuka,
        organisations.aminasDuka.id,
      );
    })();
  },
};
