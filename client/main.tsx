import './assets/app.css';
import { buildDeviceIdentity } from './core/session/device-identity';
import { RoleRouter } from './core/session/role-routing';
import { SessionProvider } from './core/session/session-context';
import { AppRoot } from './core/startup/app-root';
import { startApp } from './core/startup/start-app';

// A minimal start: the session, the update check and the role routing.
void startApp(document.getElementById('root')!, ({ appVersion }) => (
  <SessionProvider device={buildDeviceIdentity(appVersion)}>
    <AppRoot installedVersion={appVersion}>
      <RoleRouter />
    </AppRoot>
  </SessionProvider>
));
