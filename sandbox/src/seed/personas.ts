import type { Role } from '../auth/accounts';

// Fixed demo data: tests and the README refer to these. The PINs are sandbox data only.

export const DEMO_PIN = '1234';

export interface Organisation {
  id: string;
  kind: 'kiosk' | 'hub' | 'outlet' | 'platform';
  name: string;
}

export const organisations = {
  aminasDuka: { id: 'org-aminas-duka', kind: 'kiosk', name: "Amina's Duka" },
  hassansShop: { id: 'org-hassans-shop', kind: 'kiosk', name: "Hassan's Corner Shop" },
  westlandsHub: { id: 'org-westlands-hub', kind: 'hub', name: 'Westlands Parcel Hub' },
  saritOutlet: { id: 'org-sarit-outlet', kind: 'outlet', name: 'Sarit Partner Outlet' },
  irenesShop: { id: 'org-irenes-shop', kind: 'kiosk', name: "Irene's Mini Mart" },
  headquarters: { id: 'org-tawindo-hq', kind: 'platform', name: 'Tawindo HQ' },
} as const satisfies Record<string, Organisation>;

export interface PersonaRole {
  userRoleId: string;
  role: Role;
  orgId?: string;
  /** Field roles must be activated before they can be used. */
  activated: boolean;
}

export interface Persona {
  userId: string;
  phone: string;
  fullName: string;
  pin: string;
  referralCode: string;
  /** The first role is the one a sign-in opens with. */
  roles: PersonaRole[];
  pinChangeRequired?: boolean;
  importedFrom?: string;
  /** What signing in as this persona shows; listed in the README. */
  shows: string;
}

export const personas = {
  kioskOwner: {
    userId: 'user-amina',
    phone: '+254700000001',
    fullName: 'Amina Wanjiru',
    pin: DEMO_PIN,
    referralCode: 'AMINA001',
    roles: [
      {
        userRoleId: 'role-amina-owner',
        role: 'kiosk_owner',
        orgId: organisations.aminasDuka.id,
        activated: true,
      },
    ],
    shows: "the counter app as the owner of Amina's Duka",
  },
  kioskStaff: {
    userId: 'user-brian',
    phone: '+254700000002',
    fullName: 'Brian Otieno',
    pin: DEMO_PIN,
    referralCode: 'BRIAN002',
    roles: [
      {
        userRoleId: 'role-brian-staff',
        role: 'kiosk_staff',
        orgId: organisations.aminasDuka.id,
        activated: true,
      },
    ],
    shows: "the counter app as staff of Amina's Duka",
  },
  consumer: {
    userId: 'user-cynthia',
    phone: '+254700000003',
    fullName: 'Cynthia Mwangi',
    pin: DEMO_PIN,
    referralCode: 'CYNTH003',
    roles: [{ userRoleId: 'role-cynthia-consumer', role: 'consumer', activated: true }],
    shows: 'the consumer app',
  },
  groundAgent: {
    userId: 'user-david',
    phone: '+254700000004',
    fullName: 'David Kiprop',
    pin: DEMO_PIN,
    referralCode: 'DAVID004',
    roles: [{ userRoleId: 'role-david-agent', role: 'ground_agent', activated: true }],
    shows: 'the field agent app',
  },
  nodeOperator: {
    userId: 'user-esther',
    phone: '+254700000005',
    fullName: 'Esther Njeri',
    pin: DEMO_PIN,
    referralCode: 'ESTHE005',
    roles: [
      {
        userRoleId: 'role-esther-hub',
        role: 'node_operator',
        orgId: organisations.westlandsHub.id,
        activated: true,
      },
    ],
    shows: 'the parcel hub console of Westlands Parcel Hub',
  },
  outletStaff: {
    userId: 'user-faith',
    phone: '+254700000006',
    fullName: 'Faith Achieng',
    pin: DEMO_PIN,
    referralCode: 'FAITH006',
    roles: [
      {
        userRoleId: 'role-faith-outlet',
        role: 'outlet_staff',
        orgId: organisations.saritOutlet.id,
        activated: true,
      },
    ],
    shows: 'the outlet console of Sarit Partner Outlet',
  },
  platformAdmin: {
    userId: 'user-grace',
    phone: '+254700000007',
    fullName: 'Grace Admin',
    pin: DEMO_PIN,
    referralCode: 'GRACE007',
    roles: [
      {
        userRoleId: 'role-grace-admin',
        role: 'platform_admin',
        orgId: organisations.headquarters.id,
        activated: true,
      },
    ],
    shows: 'the notice that the account uses the web dashboard',
  },
  twoRoles: {
    userId: 'user-hassan',
    phone: '+254700000008',
    fullName: 'Hassan Ali',
    pin: DEMO_PIN,
    referralCode: 'HASSA008',
    roles: [
      { userRoleId: 'role-hassan-consumer', role: 'consumer', activated: true },
      {
        userRoleId: 'role-hassan-owner',
        role: 'kiosk_owner',
        orgId: organisations.hassansShop.id,
        activated: true,
      },
    ],
    shows: "the consumer app; the role switcher offers the counter of Hassan's Corner Shop",
  },
  imported: {
    userId: 'user-irene',
    phone: '+254700000009',
    fullName: 'Irene Imported',
    pin: DEMO_PIN,
    referralCode: 'IRENE009',
    roles: [
      {
        userRoleId: 'role-irene-owner',
        role: 'kiosk_owner',
        orgId: organisations.irenesShop.id,
        activated: true,
      },
    ],
    pinChangeRequired: true,
    importedFrom: 'Sokoni POS',
    shows: 'the forced PIN change of an imported account (temporary PIN 1234)',
  },
  supportReset: {
    userId: 'user-joseph',
    phone: '+254700000010',
    fullName: 'Joseph Reset',
    pin: DEMO_PIN,
    referralCode: 'JOSEP010',
    roles: [{ userRoleId: 'role-joseph-consumer', role: 'consumer', activated: true }],
    pinChangeRequired: true,
    shows: 'the forced PIN change after a reset by support (temporary PIN 1234)',
  },
  importedNeedsName: {
    userId: 'user-imported-unnamed',
    phone: '+254700000011',
    fullName: '+254700000011',
    pin: DEMO_PIN,
    referralCode: 'NONAM011',
    roles: [{ userRoleId: 'role-unnamed-consumer', role: 'consumer', activated: true }],
    pinChangeRequired: true,
    importedFrom: 'Sokoni POS',
    shows: 'the forced PIN change of an imported account without a name: asks for the name too',
  },
  chatFriend: {
    userId: 'user-mercy',
    phone: '+254700000251',
    fullName: 'Mercy Wanjiku',
    pin: DEMO_PIN,
    referralCode: 'MERCY251',
    roles: [{ userRoleId: 'role-mercy-consumer', role: 'consumer', activated: true }],
    shows: "Cynthia's friend in encrypted chats, and a member of her group",
  },
  chatGroupMate: {
    userId: 'user-kamau',
    phone: '+254700000252',
    fullName: 'Peter Kamau',
    pin: DEMO_PIN,
    referralCode: 'PETER252',
    roles: [{ userRoleId: 'role-kamau-consumer', role: 'consumer', activated: true }],
    shows: "a member of Cynthia's encrypted group chat",
  },
} as const satisfies Record<string, Persona>;

export type PersonaKey = keyof typeof personas;

export const allPersonas: readonly Persona[] = Object.values(personas);
