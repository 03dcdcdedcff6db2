import type { Db } from '../db/database';
import type { SeedScenario } from './scenario';
import { secureChatScenario } from './scenarios/secure-chat';
import { accountSettingsScenario } from './scenarios/account-settings';
import { accountsScenario } from './scenarios/accounts';
import { agentDutyScenario } from './scenarios/agent-duty';
import { consumerBookingsScenario } from './scenarios/consumer-bookings';
import { agentFieldScenario } from './scenarios/agent-field';
import { consumerCheckoutScenario } from './scenarios/consumer-checkout';
import { consumerLoyaltyScenario } from './scenarios/consumer-loyalty';
import { consumerOrderListsScenario } from './scenarios/consumer-order-lists';
import { consumerDealsScenario } from './scenarios/consumer-deals';
import { consumerHomeScenario } from './scenarios/consumer-home';
import { counterSettingsScenario } from './scenarios/counter-settings';
import { counterStandingScenario } from './scenarios/counter-standing';
import { counterPayoutsScenario } from './scenarios/counter-payouts';
import { parcelCentreScenario } from './scenarios/parcel-centre';
import { consumerOrdersScenario } from './scenarios/consumer-orders';
import { consumerRewardsScenario } from './scenarios/consumer-rewards';
import { identityScenario } from './scenarios/identity';
import { intlScenario } from './scenarios/intl';
import { intlProductsScenario } from './scenarios/intl-products';
import { kioskHomeScenario } from './scenarios/kiosk-home';
import { kioskInventoryScenario } from './scenarios/kiosk-inventory';
import { kioskCustomerOrdersScenario } from './scenarios/kiosk-customer-orders';
import { kioskReportsScenario } from './scenarios/kiosk-reports';
import { kioskRestockScenario } from './scenarios/kiosk-restock';
import { kioskServicesScenario } from './scenarios/kiosk-services';
import { kioskStatusScenario } from './scenarios/kiosk-status';
import { kioskShopScenario } from './scenarios/kiosk-shop';
import { outletConsoleScenario } from './scenarios/outlet-console';
import { notificationsSupportChatScenario } from './scenarios/notifications-support-chat';
import { parcelHubsScenario } from './scenarios/parcel-hubs';
import { parcelsScenario } from './scenarios/parcels';
import { paymentsScenario } from './scenarios/payments';
import { referenceScenario } from './scenarios/reference';
import { staffWalletScenario } from './scenarios/staff-wallet';
import { statusClipsScenario } from './scenarios/status-clips';

/** Every scenario, in the order they run; later areas append theirs. */
export const scenarios: readonly SeedScenario[] = [
  referenceScenario,
  accountsScenario,
  kioskShopScenario,
  kioskHomeScenario,
  accountSettingsScenario,
  notificationsSupportChatScenario,
  identityScenario,
  outletConsoleScenario,
  consumerHomeScenario,
  statusClipsScenario,
  paymentsScenario,
  kioskInventoryScenario,
  staffWalletScenario,
  consumerCheckoutScenario,
  kioskServicesScenario,
  parcelsScenario,
  parcelHubsScenario,
  consumerRewardsScenario,
  consumerLoyaltyScenario,
  consumerOrdersScenario,
  kioskStatusScenario,
  counterSettingsScenario,
  intlScenario,
  kioskRestockScenario,
  agentDutyScenario,
  kioskCustomerOrdersScenario,
  // Mirrors the counters' orders of Cynthia, so it follows them.
  consumerOrderListsScenario,
  counterStandingScenario,
  kioskReportsScenario,
  consumerDealsScenario,
  intlProductsScenario,
  parcelCentreScenario,
  counterPayoutsScenario,
  secureChatScenario,
  consumerBookingsScenario,
  agentFieldScenario,
];

export async function seedAll(db: Db, now: number): Promise<void> {
  for (const scenario of scenarios) await scenario.seed({ db, now });
}

/** Seeded once already (the personas exist)? */
export function isSeeded(db: Db): boolean {
  return db.prepare('SELECT 1 FROM users LIMIT 1').get() !== undefined;
}
