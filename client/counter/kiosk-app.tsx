import { useSession } from '../core/session/session-context';
import { ProfilePromptCard } from '../core/settings/profile-prompt';
import { CounterSettingsSections } from '../core/settings/counter-sections';
import { SettingsScreen } from '../core/settings/settings-screen';
import { TermsScreen } from '../core/settings/terms-screen';
import { CounterTill } from './counter-layout/counter-till';
import { CounterLayoutChoice } from './counter-layout-choice';
import { InventoryTab } from './inventory/inventory-tab';
import { KioskFrame } from './kiosk-frame';
import { MeView } from './me/me-view';
import { mirrorScope } from './offline-mirror';
import { SaleEngineProvider } from './sale-engine-context';
import { SellTab } from './sell-tab';
import { CustomerOrdersView } from './orders/customer-orders-view';
import { PointRedemptionsView } from './orders/point-redemptions-view';
import { ReportsView } from './reports/reports-view';
import { BuyTab } from './restock/buy-tab';
import { RestockCartView } from './restock/restock-cart';
import { WalletApprovalsView } from './restock/wallet-approvals';
import { ServicesView } from './services/services-view';
import { AgreementGate, AgreementView } from './standing/agreement';
import { ParcelsTab } from './parcel-centre/parcels-tab';
import { ComplianceView } from './standing/compliance-view';
import { PromotionsView } from './standing/promotions-view';
import { RedeemTokenButton } from './standing/token-redeem';
import { VisitsView } from './standing/visits-view';
import { StatusPosts } from './status/status-posts';

/**
 * The counter app. The sale engine sits above the frame, so a sale in progress survives moving
 * between tabs and between the phone and counter layouts.
 */
export default function KioskApp() {
  const { profile } = useSession();
  return (
    <SaleEngineProvider scope={mirrorScope(profile)}>
      <KioskFrame
        views={{
          sell: (
            <AgreementGate what="the till opens">
              <SellTab />
            </AgreementGate>
          ),
          inventory: (
            <InventoryTab
              status={<StatusPosts />}
              promos={<PromotionsView />}
              top={<RedeemTokenButton />}
            />
          ),
          parcels: <ParcelsTab />,
          agreement: <AgreementView />,
          compliance: <ComplianceView />,
          campaigns: <PromotionsView />,
          campaignvisits: <VisitsView />,
          services: <ServicesView />,
          buy: <BuyTab />,
          reports: <ReportsView />,
          orders: <CustomerOrdersView />,
          redeem: <PointRedemptionsView />,
          hqcart: <RestockCartView />,
          walletapprovals: <WalletApprovalsView />,
          terms: <TermsScreen />,
          profile: <MeView />,
        }}
        counterTill={
          <AgreementGate what="the till opens">
            <CounterTill />
          </AgreementGate>
        }
        settings={(navigate) => (
          <SettingsScreen
            onNavigate={navigate}
            counterLayout={<CounterLayoutChoice />}
            counterSections={<CounterSettingsSections />}
          />
        )}
        profilePrompt={(openSettings) => <ProfilePromptCard onOpen={openSettings} />}
      />
    </SaleEngineProvider>
  );
}
