import { CashOutWallet } from '../core/payments/cash-out-wallet';
import { RoleFrame } from '../core/session/role-frame';

/** The parcel hub app; its frame and tabs arrive with their own work, the staff wallet is here already. */
export default function NodeOperatorApp() {
  return (
    <RoleFrame title="Parcel hub">
      <CashOutWallet />
    </RoleFrame>
  );
}
