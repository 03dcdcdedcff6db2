import { CashOutWallet } from '../core/payments/cash-out-wallet';
import { RoleFrame } from '../core/session/role-frame';

/** The field agent app; its frame and tabs arrive with their own work, the staff wallet is here already. */
export default function AgentApp() {
  return (
    <RoleFrame title="Field agent">
      <CashOutWallet />
    </RoleFrame>
  );
}
