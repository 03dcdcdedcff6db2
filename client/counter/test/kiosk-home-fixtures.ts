import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import type { TeamConversation } from '../../core/notifications/team-chat-api';
import type { CompliancePack, RetailerAgreement } from '../outlet-standing-api';
import type { Campaign } from '../promotions-api';
import type { PartnerProduct, RestockCartLine } from '../restock-api';
import type { Booking } from '../services-api';
import type { TeamMember } from '../team-api';

// A stand-in for everything the counter's frame and home read, with the counter's answers
// changeable per test.

export const SIGNED_IN_USER = 'user-1';

export const campaigns: Campaign[] = [
  {
    id: 'c-oil',
    name: 'Kitchen season',
    manufacturer: { name: 'Dhahabu Oils' },
    products: [
      {
        id: 'p-oil',
        name: 'Cooking Oil 1L',
        category: 'Cooking oil',
        batchSize: 12,
        retailerCashbackPerBatch: 120,
        pointsPerUnit: 5,
        description: 'Stock a batch of 12.',
      },
    ],
  },
  {
    id: 'c-school',
    name: 'Back to school',
    manufacturer: null,
    products: [
      {
        id: 'p-books',
        name: 'Exercise books',
        category: 'Stationery',
        batchSize: 50,
        kioskCashbackPerBatch: '0',
        pointsPerUnit: 1,
      },
    ],
  },
];

export const partners: PartnerProduct[] = [
  {
    id: 'hq-sugar',
    name: 'Tamu Sugar 50kg',
    price: 6200,
    category: { name: 'Sweeteners' },
    pointsPerUnit: 10,
  },
  { id: 'hq-eggs', name: 'Eggs, 10 trays', price: '3900.50', category: null },
  {
    id: 'hq-tees',
    name: 'Tee pack',
    price: 3500,
    category: { name: 'Clothing' },
    variants: [{ id: 'v-m', options: [{ value: 'M' }], price: 3500, inStock: true }],
  },
];

export interface KioskHomeAnswers {
  pendingOrders: number;
  pendingRedemptions: number;
  campaigns: Campaign[];
  partners: PartnerProduct[];
  team: TeamMember[];
  agreement: RetailerAgreement;
  compliance: CompliancePack;
  servicesOn: boolean;
  bookings: Booking[];
  wallet: number | null;
  conversations: TeamConversation[];
  cart: RestockCartLine[];
  /** A status that PUT /kiosk/hq-cart/items fails with. */
  cartFailure: number | null;
}

export function homeAnswers(change: Partial<KioskHomeAnswers> = {}): KioskHomeAnswers {
  return {
    pendingOrders: 3,
    pendingRedemptions: 2,
    campaigns,
    partners,
    team: [{ userRoleId: 'ur-1', userId: SIGNED_IN_USER, name: 'Amina', online: true }],
    agreement: { version: '2026.1', accepted: true, acceptedVersion: null },
    compliance: { clearance: { applies: false, cleared: true, hold: null, blockers: [] } },
    servicesOn: true,
    bookings: [
      { id: 'b1', status: 'held', startsAt: '2026-03-03T09:00:00Z' },
      { id: 'b2', status: 'held', startsAt: '2026-03-03T10:00:00Z' },
      { id: 'b3', status: 'confirmed', startsAt: '2026-03-04T09:00:00Z' },
    ],
    wallet: 12450.5,
    conversations: [],
    cart: [],
    cartFailure: null,
    ...change,
  };
}

const list = <T>(data: T[], total = data.length) =>
  HttpResponse.json({ data, meta: { pagination: { total, page: 1, perPage: 20 } } });

/** Serves the frame's and home's reads; `calls` records each path asked, `puts` the cart writes. */
export function serveKioskHome(change: Partial<KioskHomeAnswers> = {}) {
  const answers = homeAnswers(change);
  const calls: string[] = [];
  const puts: unknown[] = [];
  const seen = (request: Request) => {
    const url = new URL(request.url);
    calls.push(url.pathname.replace(/^\/v1/, '') + url.search);
  };
  server.use(
    http.get(`${TEST_API_BASE}/kiosk/orders`, ({ request }) => {
      seen(request);
      return list([], answers.pendingOrders);
    }),
    http.get(`${TEST_API_BASE}/kiosk/redemptions`, ({ request }) => {
      seen(request);
      return list([], answers.pendingRedemptions);
    }),
    http.get(`${TEST_API_BASE}/kiosk/campaigns`, ({ request }) => {
      seen(request);
      return HttpResponse.json({ data: answers.campaigns });
    }),
    http.get(`${TEST_API_BASE}/hq/inventory`, ({ request }) => {
      seen(request);
      return list(answers.partners);
    }),
    http.get(`${TEST_API_BASE}/kiosk/team`, ({ request }) => {
      seen(request);
      return HttpResponse.json({ data: answers.team });
    }),
    http.get(`${TEST_API_BASE}/kiosk/agreement`, ({ request }) => {
      seen(request);
      return HttpResponse.json({ data: answers.agreement });
    }),
    http.get(`${TEST_API_BASE}/kiosk/compliance`, ({ request }) => {
      seen(request);
      return HttpResponse.json({ data: answers.compliance });
    }),
    http.get(`${TEST_API_BASE}/kiosk/services`, ({ request }) => {
      seen(request);
      return HttpResponse.json({ data: { enabled: answers.servicesOn } });
    }),
    http.get(`${TEST_API_BASE}/kiosk/services/diary`, ({ request }) => {
      seen(request);
      return HttpResponse.json({ data: { bookings: answers.bookings } });
    }),
    http.get(`${TEST_API_BASE}/wallets/me`, ({ request }) => {
      seen(request);
      return answers.wallet === null
        ? new Promise<never>(() => {})
        : HttpResponse.json({ data: { available: answers.wallet } });
    }),
    http.get(`${TEST_API_BASE}/chat/team/kiosk-conversations`, ({ request }) => {
      seen(request);
      return HttpResponse.json({ data: answers.conversations });
    }),
    http.get(`${TEST_API_BASE}/kiosk/inventory/local`, ({ request }) => {
      seen(request);
      return list([{ id: 'lp-1', name: 'Sugar 1kg' }]);
    }),
    http.get(`${TEST_API_BASE}/kiosk/inventory/activated`, ({ request }) => {
      seen(request);
      return list([]);
    }),
    http.get(`${TEST_API_BASE}/kiosk/me`, ({ request }) => {
      seen(request);
      return HttpResponse.json({ data: { name: "Amina's Duka" } });
    }),
    http.get(`${TEST_API_BASE}/notifications`, ({ request }) => {
      seen(request);
      return HttpResponse.json({ data: [], unreadCount: 0, meta: { pagination: { total: 0 } } });
    }),
    http.get(`${TEST_API_BASE}/kiosk/hq-cart`, ({ request }) => {
      seen(request);
      return HttpResponse.json({ data: answers.cart });
    }),
    http.put(`${TEST_API_BASE}/kiosk/hq-cart/items`, async ({ request }) => {
      const body = await request.json();
      puts.push(body);
      if (answers.cartFailure !== null) {
        return HttpResponse.json(
          { title: 'Refused', status: answers.cartFailure, detail: 'Only 4 left.' },
          { status: answers.cartFailure },
        );
      }
      return HttpResponse.json({ data: answers.cart });
    }),
  );
  return { calls, puts, answers };
}
