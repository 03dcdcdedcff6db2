import './assets/app.css';
import { buildDeviceIdentity } from './core/session/device-identity';
import { RoleRouter } from './core/session/role-routing';
import { SessionProvider } from './core/session/session-context';
import { startApp } from './core/startup/start-app';

// A minimal start: the session and its role routing. The full application root replaces this.
void startApp(document.getElementById('root')!, ({ appVersion }) => (
  <SessionProvider device={buildDeviceIdentity(appVersion)}>
    <RoleRouter />
  </SessionProvider>
));
