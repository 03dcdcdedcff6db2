import './assets/app.css';
import { buildDeviceIdentity } from './core/session/device-identity';
import { RoleRouter } from './core/session/role-routing';
import { SessionProvider } from './core/session/session-context';
import { AppRoot } from './core/startup/app-root';
import { startApp } from './core/startup/start-app';

// The start-up order lives in startApp; this names what it draws: the session (query cache, API
// client with this device's identity), the update check, and the role routing under them.
void startApp(document.getElementById('root')!, ({ appVersion }) => (
  <SessionProvider device={buildDeviceIdentity(appVersion)}>
    <AppRoot installedVersion={appVersion}>
      <RoleRouter />
    </AppRoot>
  </SessionProvider>
));
