import { useState } from 'react';
import { useIdentity } from '../../core/identity/identity-api';
import { CashOutWallet } from '../../core/payments/cash-out-wallet';
import { RoleSwitcherSheet } from '../../core/session/role-switcher';
import { useSession } from '../../core/session/session-context';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { useKioskNavigation } from '../kiosk-navigation';
import type { KioskSubView } from '../kiosk-places';
import { useCompliance, useRetailerAgreement } from '../outlet-standing-api';
import { ParcelCentreCard } from '../parcel-centre/parcel-centre-card';
import { RestockCreditCard } from '../restock/restock-credit-card';
import { useRestockCart, useWalletApprovals } from '../restock-api';
import { useServicePack } from '../services-api';
import { useCounterRecord } from './me-api';
import { menuRows } from './me-rules';
import { OutletProfileCard, OutletQrCard } from './outlet-cards';
import { CashoutVerificationCard, GettingPaidCard } from './payout-cards';
import './me.css';

function MeMenu({ owner }: { owner: boolean }) {
  const { openSub } = useKioskNavigation();
  const cart = useRestockCart();
  const approvals = useWalletApprovals();
  const agreement = useRetailerAgreement();
  const compliance = useCompliance();
  const services = useServicePack();
  const identity = useIdentity(owner);
  const rows = menuRows({
    owner,
    cartItems: (cart.data ?? []).reduce((sum, line) => sum + (line.qty || 0), 0),
    pendingApprovals: (approvals.data ?? []).filter((a) => a.status === 'pending').length,
    agreementAccepted: agreement.data ? agreement.data.accepted === true : null,
    identityVerified: identity.data ? identity.data.status === 'verified' : null,
    licences: compliance.data?.clearance
      ? {
          apply: compliance.data.clearance.applies === true,
          cleared: compliance.data.clearance.cleared === true,
        }
      : null,
    services: services.data
      ? {
          on: services.data.enabled === true,
          requested: services.data.request?.status === 'pending',
        }
      : null,
  });
  return (
    <nav className="me-menu" aria-label="More">
      {rows.map((row) => (
        <button
          key={row.sub}
          type="button"
          className="me-menu-row"
          onClick={() => openSub(row.sub as KioskSubView)}
        >
          <span aria-hidden="true">{row.icon}</span>
          <span className="me-menu-label">{row.label}</span>
          {row.mark ? <span className="me-mark">{row.mark}</span> : null}
        </button>
      ))}
    </nav>
  );
}

/** "Me": who is signed in, the outlet, how it gets paid, its wallet and the way to other views. */
export function MeView() {
  const { profile, role, logout } = useSession();
  const owner = role === 'kiosk_owner';
  const record = useCounterRecord();
  const [switching, setSwitching] = useState(false);
  const approved = record.data?.cashoutStatus === 'approved';
  return (
    <div className="me-view">
      <Card className="me-card me-who">
        <strong>{profile?.fullName ?? ''}</strong>
        <span>{profile?.phone ?? ''}</span>
        <span className="me-muted">{owner ? 'Retailer operator' : 'Retailer sub-admin'}</span>
      </Card>
      <OutletProfileCard record={record.data} owner={owner} />
      <OutletQrCard />
      <ParcelCentreCard />
      {owner ? (
        <>
          <GettingPaidCard />
          <RestockCreditCard />
        </>
      ) : null}
      <section
        className="me-section"
        aria-label={owner ? 'Earnings & cash-out' : 'Retailer wallet'}
      >
        <h3>{owner ? 'Earnings & cash-out' : 'Retailer wallet'}</h3>
        {owner && record.data && !approved ? (
          <CashoutVerificationCard record={record.data} />
        ) : null}
        <CashOutWallet readOnly={!(owner && approved)} />
      </section>
      <MeMenu owner={owner} />
      <div className="me-actions">
        <Button variant="ghost" icon="users" onClick={() => setSwitching(true)}>
          Switch account / role
        </Button>
        <Button variant="danger" icon="door" onClick={() => void logout()}>
          Sign out
        </Button>
      </div>
      {switching ? <RoleSwitcherSheet onClose={() => setSwitching(false)} /> : null}
    </div>
  );
}
