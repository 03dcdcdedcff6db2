import type { Area } from './http/router';
import { accountSettingsArea } from './routes/account-settings';
import { agentAssignmentControlsArea, agentAssignmentsArea } from './routes/agent-assignments';
import { agentDutyArea } from './routes/agent-duty';
import { agentCampaignArea } from './routes/agent-field';
import { agentNetworkArea } from './routes/agent-network';
import { agentRunControlsArea, agentRunsArea } from './routes/agent-runs';
import { authArea } from './routes/auth';
import { consumerAddressesArea } from './routes/consumer-addresses';
import { consumerBookingsArea, consumerBookingsControlsArea } from './routes/consumer-bookings';
import { consumerCheckoutArea, consumerCheckoutControlsArea } from './routes/consumer-checkout';
import { consumerDealsArea, consumerDealsControlsArea } from './routes/consumer-deals';
import { consumerHomeArea } from './routes/consumer-home';
import {
  consumerInstallmentsArea,
  consumerInstallmentsControlsArea,
} from './routes/consumer-installments';
import { consumerLoyaltyArea } from './routes/consumer-loyalty';
import { consumerPointsArea } from './routes/consumer-points';
import {
  consumerOrderListsArea,
  consumerOrderListsControlsArea,
} from './routes/consumer-order-lists';
import { consumerOrdersArea, consumerOrdersControlsArea } from './routes/consumer-orders';
import { consumerSearchArea } from './routes/consumer-search';
import { consumerStatusArea } from './routes/consumer-status';
import { consumerTwinArea } from './routes/consumer-twin';
import { geoArea } from './routes/geo';
import { identityArea, identityControlsArea } from './routes/identity';
import { kioskAccountArea } from './routes/kiosk-account';
import { kioskStandingArea, kioskStandingControlsArea } from './routes/kiosk-standing';
import { kioskParcelCentreArea } from './routes/kiosk-parcel-centre';
import { kioskPayoutsArea, kioskPayoutsControlsArea } from './routes/kiosk-payouts';
import { kioskHoursArea } from './routes/kiosk-hours';
import { intlArea, intlControlsArea } from './routes/intl';
import { kioskHomeArea } from './routes/kiosk-home';
import { kioskInventoryArea } from './routes/kiosk-inventory';
import {
  kioskCustomerOrdersArea,
  kioskCustomerOrdersControlsArea,
} from './routes/kiosk-customer-orders';
import { kioskReportsArea } from './routes/kiosk-reports';
import { kioskRestockArea, kioskRestockControlsArea } from './routes/kiosk-restock';
import { kioskServicesArea } from './routes/kiosk-services';
import { kioskStatusArea } from './routes/kiosk-status';
import { kioskArea, kioskTillControlsArea } from './routes/kiosk-till';
import { mapTilesArea } from './routes/map-tiles';
import { meArea } from './routes/me';
import { notificationControlsArea, notificationsArea } from './routes/notifications';
import { mediaArea } from './routes/media';
import { outletOrderControlsArea, outletOrdersArea } from './routes/outlet-orders';
import { outletPointsArea } from './routes/outlet-points';
import { outletRewardsArea } from './routes/outlet-rewards';
import { outletWalletArea } from './routes/outlet-wallet';
import { nodeHubArea } from './routes/node-hub';
import { parcelControlsArea, parcelsArea } from './routes/parcels';
import { paymentsArea, paymentsControlsArea } from './routes/payments';
import { publicArea } from './routes/public';
import { sandboxControlsArea } from './routes/sandbox-controls';
import { secureChatArea } from './routes/secure-chat';
import { supportArea } from './routes/support';
import { teamChatArea, teamChatControlsArea } from './routes/team-chat';
import { walletsArea, walletsControlsArea } from './routes/wallets';

/** Every area of the sandbox API; a new area is one route file plus one line here. */
export const areas: readonly Area[] = [
  authArea,
  meArea,
  geoArea,
  mapTilesArea,
  publicArea,
  sandboxControlsArea,
  kioskArea,
  kioskTillControlsArea,
  kioskHomeArea,
  kioskHoursArea,
  kioskAccountArea,
  kioskStandingArea,
  kioskStandingControlsArea,
  kioskParcelCentreArea,
  kioskPayoutsArea,
  kioskPayoutsControlsArea,
  kioskInventoryArea,
  kioskServicesArea,
  kioskRestockArea,
  kioskReportsArea,
  kioskCustomerOrdersArea,
  kioskCustomerOrdersControlsArea,
  kioskRestockControlsArea,
  kioskStatusArea,
  accountSettingsArea,
  mediaArea,
  notificationsArea,
  notificationControlsArea,
  supportArea,
  teamChatArea,
  teamChatControlsArea,
  secureChatArea,
  identityArea,
  identityControlsArea,
  outletOrdersArea,
  outletOrderControlsArea,
  outletPointsArea,
  outletRewardsArea,
  outletWalletArea,
  consumerHomeArea,
  consumerStatusArea,
  consumerSearchArea,
  paymentsArea,
  paymentsControlsArea,
  walletsArea,
  walletsControlsArea,
  consumerBookingsArea,
  consumerBookingsControlsArea,
  consumerAddressesArea,
  consumerCheckoutArea,
  consumerCheckoutControlsArea,
  parcelsArea,
  parcelControlsArea,
  nodeHubArea,
  consumerPointsArea,
  consumerLoyaltyArea,
  consumerInstallmentsArea,
  consumerInstallmentsControlsArea,
  consumerOrdersArea,
  consumerOrdersControlsArea,
  consumerOrderListsArea,
  consumerOrderListsControlsArea,
  intlArea,
  intlControlsArea,
  agentDutyArea,
  agentAssignmentsArea,
  agentAssignmentControlsArea,
  agentRunsArea,
  agentRunControlsArea,
  agentCampaignArea,
  agentNetworkArea,
  consumerTwinArea,
  consumerDealsArea,
  consumerDealsControlsArea,
];
