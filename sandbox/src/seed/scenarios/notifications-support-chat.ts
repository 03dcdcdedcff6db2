import type { Db } from '../../db/database';
import { organisations, personas, type Persona } from '../personas';
import type { SeedScenario } from '../scenario';
import { tillProducts } from './kiosk-shop';

// Notifications for every demo user, the help centre's articles, and a few team chats: Cynthia
// with Amina's Duka (answered by Brian, with a product card) and with Sarit Partner Outlet, and
// Hassan with Amina's Duka (not answered yet).

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

/** Conversation ids tests and the README refer to. */
export const seededChats = {
  cynthiaAminas: 'tc-cynthia-aminas-duka',
  cynthiaSarit: 'tc-cynthia-sarit',
  hassanAminas: 'tc-hassan-aminas-duka',
};

interface SeedNotice {
  title: string;
  body: string;
  type: string;
  referenceType?: string;
  referenceId?: string;
  /** How long ago it was sent. */
  ago: number;
  read?: boolean;
  /** Only for this role of the persona. */
  userRoleId?: string;
}

/** Notices per persona, newest first. Unread ones come first in each list. */
export const seededNotices: Partial<Record<keyof typeof personas, SeedNotice[]>> = {
  kioskOwner: [
    {
      title: 'New order from Cynthia Mwangi',
      body: '2 items for pickup — KES 540. Confirm it before 6 pm.',
      type: 'order',
      referenceType: 'consumer_order',
      ago: 5 * MINUTE,
    },
    {
      title: 'New message from Cynthia Mwangi',
      body: "Great, I'll come by this evening. Thanks!",
      type: 'kiosk',
      referenceType: 'shop_chat',
      referenceId: seededChats.cynthiaAminas,
      ago: 20 * MINUTE,
    },
    {
      title: 'Parcel waiting for collection',
      body: 'TW-48213 arrived for Peter Kamau.\nHand it over with the collection PIN.',
      type: 'parcel',
      ago: 2 * HOUR,
    },
    {
      title: 'New promotion: Kabras Sugar',
      body: 'Stock 2 batches this month and earn KES 300 cashback per batch.',
      type: 'campaign',
      referenceType: 'campaign',
      ago: 5 * HOUR,
    },
    {
      title: 'Payout sent',
      body: 'KES 12,400 was sent to your M-Pesa number ending 001.',
      type: 'payout',
      ago: DAY,
      read: true,
    },
    {
      title: 'Points awarded',
      body: 'Your customers earned 320 points at your till this week.',
      type: 'points',
      ago: 2 * DAY,
      read: true,
    },
    {
      title: 'Welcome to Tawindo',
      body: 'Your counter is ready. Add your first products to start selling.\nNeed help? Open Support from the menu.',
      type: 'system',
      ago: 10 * DAY,
      read: true,
    },
  ],
  kioskStaff: [
    {
      title: 'New order from Cynthia Mwangi',
      body: '2 items for pickup — KES 540.',
      type: 'order',
      referenceType: 'consumer_order',
      ago: 5 * MINUTE,
    },
    {
      title: "You joined Amina's Duka",
      body: 'Amina Wanjiru added you to the team. Sales you ring up are recorded under your name.',
      type: 'kiosk',
      ago: 3 * DAY,
      read: true,
    },
  ],
  consumer: [
    {
      title: 'Your order is ready',
      body: "Amina's Duka has your order ready for pickup.",
      type: 'order',
      ago: 30 * MINUTE,
    },
    {
      title: 'You earned 12 points',
      body: "For your purchase at Amina's Duka.",
      type: 'points',
      ago: 3 * HOUR,
    },
    {
      title: 'Sugar 1kg — KES 20 off',
      body: "Claim it and collect at Amina's Duka this week.",
      type: 'deal',
      ago: 6 * HOUR,
    },
    {
      title: 'Parcel delivered',
      body: 'TW-47110 was delivered to Westlands Parcel Hub.',
      type: 'parcel',
      ago: 2 * DAY,
      read: true,
    },
    {
      title: 'Thank you for giving',
      body: 'Your KES 100 reached the Kibera school meals cause.',
      type: 'cause',
      ago: 5 * DAY,
      read: true,
    },
  ],
  groundAgent: [
    {
      title: 'New campaign visits',
      body: '3 shops in Westlands are waiting for your visit.',
      type: 'campaign',
      ago: HOUR,
    },
    {
      title: 'Earnings paid',
      body: 'KES 1,850 for last week is in your wallet.',
      type: 'wallet',
      ago: DAY,
      read: true,
    },
  ],
  nodeOperator: [
    {
      title: '4 parcels on the way',
      body: 'A rider is bringing 4 parcels to Westlands Parcel Hub.',
      type: 'parcel',
      ago: 40 * MINUTE,
    },
    {
      title: 'Wallet topped up',
      body: 'KES 2,300 in handling fees was added to your wallet.',
      type: 'wallet',
      ago: DAY,
      read: true,
    },
  ],
  outletStaff: [
    {
      title: 'Redemption request',
      body: 'Cynthia Mwangi wants to spend 200 points at Sarit Partner Outlet.',
      type: 'redemption',
      ago: 15 * MINUTE,
    },
  ],
  twoRoles: [
    {
      title: 'You earned 5 points',
      body: "For your purchase at Amina's Duka.",
      type: 'points',
      ago: HOUR,
      userRoleId: 'role-hassan-consumer',
    },
    {
      title: 'Restock delivered',
      body: "Your partner stock order reached Hassan's Corner Shop.",
      type: 'order',
      referenceType: 'hq_order',
      ago: 2 * HOUR,
      userRoleId: 'role-hassan-owner',
    },
  ],
  imported: [
    {
      title: 'Welcome to Tawindo',
      body: 'Your shop moved over from Sokoni POS. Check your products and prices.',
      type: 'onboarding',
      ago: HOUR,
    },
  ],
};

export const helpArticles = [
  {
    slug: 'getting-started',
    title: 'Getting started with Tawindo',
    body: 'Sign in with your phone number and PIN.\nYour home screen shows what matters for your role: sales at a counter, deals as a customer, jobs as an agent.\nOpen Support from the menu whenever you need us.',
  },
  {
    slug: 'paying-with-mpesa',
    title: 'Paying with M-Pesa',
    body: 'Choose M-Pesa at checkout and confirm your number.\nA prompt appears on your phone: enter your M-Pesa PIN to approve.\nNo prompt? Pay to the Pay Bill number shown, with the account number shown, and the order updates by itself.',
  },
  {
    slug: 'change-pin',
    title: 'Changing or resetting your PIN',
    body: 'Signed in: open Settings and choose Change PIN.\nForgot it: tap "Forgot PIN?" on the sign-in screen; we text you a code to set a new one.\nNever share your PIN, not even with Tawindo staff.',
  },
  {
    slug: 'parcels',
    title: 'Sending and collecting parcels',
    body: 'Book a parcel from the Parcels tab and drop it at any Tawindo counter.\nThe receiver collects it with the 4-digit collection PIN we send them.\nTrack every step with the tracking code.',
  },
  {
    slug: 'points',
    title: 'Earning and using points',
    body: 'You earn points on purchases at Tawindo counters and outlets.\nSpend them at the till or redeem them at a partner outlet.\nPoints never turn into cash.',
  },
  {
    slug: 'selling-offline',
    title: 'Selling when the internet is down',
    body: 'The till keeps selling without a connection.\nSales wait on this computer and are sent, oldest first, once you are back online.\nReceipts printed offline are marked as offline sales.',
  },
];

function insertNotices(db: Db, now: number, persona: Persona, notices: SeedNotice[]) {
  const insert = db.prepare(
    `INSERT INTO notifications
       (id, user_id, user_role_id, title, body, type, reference_type, reference_id, read_at, created_at, sequence)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(sequence), 0) + 1 FROM notifications))`,
  );
  // Oldest first, so the sequence agrees with the creation times.
  [...notices].reverse().forEach((notice, index) => {
    const createdAt = now - notice.ago;
    insert.run(
      `ntf-${persona.userId}-${notices.length - index}`,
      persona.userId,
      notice.userRoleId ?? null,
      notice.title,
      notice.body,
      notice.type,
      notice.referenceType ?? null,
      notice.referenceId ?? null,
      notice.read ? new Date(createdAt + 10 * MINUTE).toISOString() : null,
      new Date(createdAt).toISOString(),
    );
  });
}

interface SeedMessage {
  id: string;
  kind?: 'text' | 'product' | 'system';
  body: string;
  sender: Persona;
  fromTeam: boolean;
  ago: number;
  replyTo?: string;
}

function insertChat(
  db: Db,
  now: number,
  chat: {
    id: string;
    customer: Persona;
    orgId: string;
    handler?: Persona;
    messages: SeedMessage[];
    /** Message ids up to which each reader has read. */
    reads: [Persona, string][];
  },
) {
  const first = Math.max(...chat.messages.map((m) => m.ago));
  const last = Math.min(...chat.messages.map((m) => m.ago));
  db.prepare(
    `INSERT INTO team_conversations (id, kind, customer_user_id, org_id, handler_user_id, created_at, last_message_at)
     VALUES (?, 'shop', ?, ?, ?, ?, ?)`,
  ).run(
    chat.id,
    chat.customer.userId,
    chat.orgId,
    chat.handler?.userId ?? null,
    new Date(now - first - MINUTE).toISOString(),
    new Date(now - last).toISOString(),
  );
  const insert = db.prepare(
    `INSERT INTO team_messages
       (id, conversation_id, kind, body, sender_user_id, sender_name, from_team, reply_to_id, created_at, sequence)
     VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, (SELECT COALESCE(MAX(sequence), 0) + 1 FROM team_messages))`,
  );
  for (const m of chat.messages) {
    insert.run(
      m.id,
      chat.id,
      m.kind ?? 'text',
      m.body,
      m.sender.userId,
      m.sender.fullName,
      m.fromTeam ? 1 : 0,
      m.replyTo ?? null,
      new Date(now - m.ago).toISOString(),
    );
  }
  for (const [reader, messageId] of chat.reads) {
    db.prepare(
      `INSERT INTO team_reads (conversation_id, user_id, read_sequence)
       SELECT ?, ?, sequence FROM team_messages WHERE id = ?`,
    ).run(chat.id, reader.userId, messageId);
  }
}

/** The card Brian sends Cynthia, from the counter's own shelf when it is seeded. */
function sugarCard(db: Db): string | null {
  const product = db
    .prepare('SELECT id, name, price, image_url FROM local_products WHERE id = ?')
    .get(tillProducts.sugar) as
    { id: string; name: string; price: number; image_url: string | null } | undefined;
  if (!product) return null;
  return JSON.stringify({
    productId: product.id,
    name: product.name,
    price: product.price,
    imageUrl: product.image_url,
    kioskId: organisations.aminasDuka.id,
    kioskName: organisations.aminasDuka.name,
    outletCategory: 'kiosk',
  });
}

export const notificationsSupportChatScenario: SeedScenario = {
  name: 'notifications-support-chat',
  description: 'notifications for every demo user, help articles and a few outlet chats',
  seed({ db, now }) {
    db.transaction(() => {
      for (const [key, notices] of Object.entries(seededNotices)) {
        insertNotices(db, now, personas[key as keyof typeof personas], notices ?? []);
      }
      const article = db.prepare(
        'INSERT INTO help_articles (slug, title, body, position) VALUES (?, ?, ?, ?)',
      );
      helpArticles.forEach((a, index) => article.run(a.slug, a.title, a.body, index));

      const { consumer, kioskStaff, outletStaff, twoRoles } = personas;
      const card = sugarCard(db);
      insertChat(db, now, {
        id: seededChats.cynthiaAminas,
        customer: consumer,
        orgId: organisations.aminasDuka.id,
        handler: kioskStaff,
        messages: [
          {
            id: 'tm-ca-1',
            body: 'Hi! Do you have sugar 1kg in stock?',
            sender: consumer,
            fromTeam: false,
            ago: 25 * MINUTE,
          },
          {
            id: 'tm-ca-2',
            body: 'Hello Cynthia — yes, we have it.',
            sender: kioskStaff,
            fromTeam: true,
            ago: 22 * MINUTE,
            replyTo: 'tm-ca-1',
          },
          ...(card
            ? [
                {
                  id: 'tm-ca-3',
                  kind: 'product' as const,
                  body: card,
                  sender: kioskStaff,
                  fromTeam: true,
                  ago: 21 * MINUTE,
                },
              ]
            : []),
          {
            id: 'tm-ca-4',
            body: "Great, I'll come by this evening. Thanks!",
            sender: consumer,
            fromTeam: false,
            ago: 20 * MINUTE,
          },
        ],
        reads: [
          [consumer, 'tm-ca-4'],
          [kioskStaff, 'tm-ca-2'],
        ],
      });
      insertChat(db, now, {
        id: seededChats.cynthiaSarit,
        customer: consumer,
        orgId: organisations.saritOutlet.id,
        handler: outletStaff,
        messages: [
          {
            id: 'tm-cs-1',
            body: 'Can I collect my redemption today?',
            sender: consumer,
            fromTeam: false,
            ago: 3 * HOUR,
          },
          {
            id: 'tm-cs-2',
            body: 'Yes — it is ready at the front desk.\nBring your phone to show the code.',
            sender: outletStaff,
            fromTeam: true,
            ago: 2 * HOUR,
          },
        ],
        reads: [
          [consumer, 'tm-cs-1'],
          [outletStaff, 'tm-cs-2'],
        ],
      });
      insertChat(db, now, {
        id: seededChats.hassanAminas,
        customer: twoRoles,
        orgId: organisations.aminasDuka.id,
        messages: [
          {
            id: 'tm-ha-1',
            body: 'Are you open on Sunday?',
            sender: twoRoles,
            fromTeam: false,
            ago: 3 * HOUR,
          },
        ],
        reads: [[twoRoles, 'tm-ha-1']],
      });
    })();
  },
};
