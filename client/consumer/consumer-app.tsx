import { MyIdScreen } from '../core/identity/my-id-screen';
import { SettingsScreen } from '../core/settings/settings-screen';
import { ProfilePromptCard } from '../core/settings/profile-prompt';
import { TermsScreen } from '../core/settings/terms-screen';
import { InvoicesView } from './abroad/invoices';
import { AccountHub } from './account-hub';
import { BookingsView, BookNearYou, OutletServices } from './bookings/services';
import { CausesView } from './causes/causes-view';
import { ChatsView } from './chat/chats-view';
import { ConsumerFrame } from './consumer-frame';
import { OutletsView } from './shop/outlets-view';
import { ParcelsTab } from './parcels-tab';
import { OrdersView } from './orders/orders-view';
import { StatusTab } from './status-tab';
import { InstallmentsView } from './wallet/installments-view';
import { ClaimTokenView, ReferralView, SavedCardsView } from './wallet/loyalty-views';
import { RewardsView, WalletView } from './wallet/points-views';

/** The consumer app. */
export default function ConsumerApp() {
  return (
    <ConsumerFrame
      views={{
        status: <StatusTab />,
        send: <ParcelsTab />,
        profile: <AccountHub />,
        chats: <ChatsView />,
        identity: <MyIdScreen />,
        terms: <TermsScreen />,
        wallet: <WalletView />,
        rewards: <RewardsView />,
        installments: <InstallmentsView />,
        'claim-token': <ClaimTokenView />,
        referral: <ReferralView />,
        cards: <SavedCardsView />,
        orders: <OrdersView />,
        invoices: <InvoicesView />,
        bookings: <BookingsView />,
        shop: (
          <OutletsView
            bookNearYou={<BookNearYou />}
            services={(outlet, search) => (
              <OutletServices kioskId={outlet.id} outletName={outlet.name} search={search} />
            )}
          />
        ),
        causes: <CausesView />,
      }}
      settings={(navigate) => <SettingsScreen onNavigate={navigate} />}
      profilePrompt={(open) => <ProfilePromptCard onOpen={open} />}
    />
  );
}
