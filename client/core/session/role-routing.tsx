import { lazy, Suspense, useRef, type ComponentType, type LazyExoticComponent } from 'react';
import { CurrencyProvider } from '../formats/currency';
import { LoadingScreen } from '../startup/app-root';
import { PhoneFrame } from '../startup/phone-frame';
import { useArrivalFocus } from './arrival-focus';
import { OtherDevicesSheet } from './other-devices-sheet';
import { PinChangeView } from './pin-change-view';
import { SwitchAccountButton } from './role-switcher';
import { useSession } from './session-context';
import type { Profile } from './session-types';
import { SignInView } from './sign-in-view';
import '../../assets/session.css';

// Each role view is loaded the first time it is needed.
const KioskApp = lazy(() => import('../../counter/kiosk-app'));
const ConsumerApp = lazy(() => import('../../consumer/consumer-app'));
const AgentApp = lazy(() => import('../../agent/agent-app'));
const OutletApp = lazy(() => import('../../outlet/outlet-app'));
const NodeOperatorApp = lazy(() => import('../../hub/node-operator-app'));

function CurrencyConsumerApp() {
  return (
    <CurrencyProvider>
      <ConsumerApp />
    </CurrencyProvider>
  );
}

/** Which view serves which role. */
export const ROLE_VIEWS: ReadonlyMap<string, LazyExoticComponent<ComponentType> | ComponentType> =
  new Map<string, LazyExoticComponent<ComponentType> | ComponentType>([
    ['kiosk_owner', KioskApp],
    ['kiosk_staff', KioskApp],
    ['ground_agent', AgentApp],
    ['node_operator', NodeOperatorApp],
    ['outlet_staff', OutletApp],
    ['consumer', CurrencyConsumerApp],
  ]);

export type ViewChoice =
  | { view: 'loading' }
  | { view: 'pin-change'; profile: Profile }
  | { view: 'role'; role: string }
  | { view: 'sign-in' };

export function chooseView(state: {
  ready: boolean;
  profile: Profile | null;
  role: string | null;
}): ViewChoice {
  if (!state.ready) return { view: 'loading' };
  if (state.profile) {
    if (state.profile.pinChangeRequired === true)
      return { view: 'pin-change', profile: state.profile };
    return { view: 'role', role: state.role ?? '' };
  }
  return { view: 'sign-in' };
}

/** A role this program has no view for, such as the platform's administrators. */
export function UnknownRoleNotice({ role }: { role: string }) {
  return (
    <PhoneFrame>
      <div className="unknown-role">
        <p>
          This account is signed in as <strong>{role}</strong>, which uses the web dashboard.
        </p>
        <SwitchAccountButton />
      </div>
    </PhoneFrame>
  );
}

function RoleView({ role }: { role: string }) {
  const View = ROLE_VIEWS.get(role);
  if (!View) return <UnknownRoleNotice role={role} />;
  return (
    <Suspense fallback={<LoadingScreen />}>
      <View />
    </Suspense>
  );
}

/** Shows the sign-in views, a forced PIN change, or the signed-in role's view. */
export function RoleRouter() {
  const { ready, profile, role, otherDevices } = useSession();
  const choice = chooseView({ ready, profile, role });
  const viewRoot = useRef<HTMLDivElement>(null);
  useArrivalFocus(choice.view === 'role' ? `role:${choice.role}` : choice.view, viewRoot);
  let view;
  switch (choice.view) {
    case 'loading':
      view = <LoadingScreen />;
      break;
    case 'pin-change':
      view = <PinChangeView profile={choice.profile} />;
      break;
    case 'role':
      view = <RoleView role={choice.role} />;
      break;
    case 'sign-in':
      view = <SignInView />;
      break;
  }
  return (
    <>
      <div ref={viewRoot} className="tw-view-root">
        {view}
      </div>
      {otherDevices !== null && otherDevices > 0 ? (
        <OtherDevicesSheet count={otherDevices} />
      ) : null}
    </>
  );
}
