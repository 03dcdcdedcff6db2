import { Button } from '../widgets/button';
import { Icon } from '../widgets/icon';
import { Sheet } from '../widgets/sheet';
import { storeNameOf, type AppVersionCheck } from './update-rules';
import '../../assets/frames.css';

function ReleaseNotes({ notes }: { notes?: string }) {
  if (!notes?.trim()) return null;
  return <div className="tw-release-notes">{notes}</div>;
}

/** The whole window while an update is required. */
export function RequiredUpdateView({
  check,
  onUpdate,
  onContinue,
}: {
  check: AppVersionCheck;
  onUpdate: () => void;
  onContinue: () => void;
}) {
  const store = storeNameOf(check);
  const latest = check.latestVersion ? `version ${check.latestVersion}` : 'the latest one';
  return (
    <div className="tw-required-update">
      <div className="tw-required-card">
        <div className="tw-required-icon">
          <Icon name="upload" decorative />
        </div>
        <h1>Time to update Tawindo</h1>
        <p>
          {`You are running an old version. Get ${latest} from ${store} — it takes a moment, and everything on your account stays exactly where it is.`}
        </p>
        <ReleaseNotes notes={check.releaseNotes} />
        <Button onClick={onUpdate}>{`Update on ${store}`}</Button>
        <button type="button" className="tw-link" onClick={onContinue}>
          {`Continue on ${check.installedVersion || 'this version'}`}
        </button>
        <p className="tw-small">
          Some things may not work as they should until you update, and we&apos;ll remind you next
          time you open the app.
        </p>
      </div>
    </div>
  );
}

/** The sheet that tells about a newer version the user may install. */
export function AvailableUpdateSheet({
  check,
  onUpdate,
  onDismiss,
}: {
  check: AppVersionCheck;
  onUpdate: () => void;
  onDismiss: () => void;
}) {
  const store = storeNameOf(check);
  return (
    <Sheet title="A new Tawindo is out" onClose={onDismiss}>
      <p>
        {`Version ${check.latestVersion} is on ${store}. You are on ${check.installedVersion || 'an older version'}.`}
      </p>
      <ReleaseNotes notes={check.releaseNotes} />
      <div className="tw-stack">
        <Button onClick={onUpdate}>{`Update on ${store}`}</Button>
        <Button variant="ghost" onClick={onDismiss}>
          Not now
        </Button>
      </div>
    </Sheet>
  );
}
