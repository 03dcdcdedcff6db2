import { useRef, useState } from 'react';
import { errorMessage } from '../api/api-error';
import { useSession } from '../session/session-context';
import { Avatar } from '../widgets/avatar';
import { Button } from '../widgets/button';
import { Card } from '../widgets/card';
import { Sheet } from '../widgets/sheet';
import { progressPercent } from '../widgets/spinner';
import { prepareAvatar, type ImageTools } from './picture-prep';
import { uploadAvatar } from './settings-api';
import { pictureProblem } from './settings-rules';
import { ErrorLine, Section } from './settings-parts';

type Work = { kind: 'preparing' } | { kind: 'uploading'; fraction: number | null } | null;

/** The profile picture: choose, prepare and upload a new one, or remove it. */
export function ProfilePictureSection({ imageTools }: { imageTools?: ImageTools }) {
  const { client, profile, refreshProfile } = useSession();
  const [sheetOpen, setSheetOpen] = useState(false);
  const [work, setWork] = useState<Work>(null);
  const [error, setError] = useState('');
  const chooser = useRef<HTMLInputElement>(null);
  const avatarUrl = typeof profile?.avatarUrl === 'string' ? profile.avatarUrl : null;
  const name = profile?.fullName ?? '';

  const choose = () => {
    setSheetOpen(false);
    chooser.current?.click();
  };

  const picked = async (file: File | undefined) => {
    if (!file) return;
    const problem = pictureProblem(file);
    setError(problem ?? '');
    if (problem) return;
    setWork({ kind: 'preparing' });
    let prepared: Blob;
    try {
      prepared = await prepareAvatar(file, imageTools);
    } catch {
      setWork(null);
      setError('Could not process that picture');
      return;
    }
    try {
      setWork({ kind: 'uploading', fraction: null });
      const url = await uploadAvatar(client, prepared, (fraction) =>
        setWork({ kind: 'uploading', fraction }),
      );
      await client.patch('/me', { avatarUrl: url });
      await refreshProfile();
    } catch (failure) {
      setError(errorMessage(failure, 'Could not update your picture'));
    } finally {
      setWork(null);
    }
  };

  let editText = 'Edit';
  if (work?.kind === 'preparing' || (work?.kind === 'uploading' && work.fraction === null)) {
    editText = '…';
  } else if (work?.kind === 'uploading' && work.fraction !== null) {
    editText = `${progressPercent(work.fraction)}%`;
  }

  return (
    <Section title="Profile picture">
      <Card className="settings-card settings-picture">
        <Avatar src={avatarUrl} name={name} size="large" />
        <div className="settings-card-main">
          <p className="settings-card-title">{name}</p>
          <ErrorLine message={error} />
        </div>
        <Button
          variant="ghost"
          className="settings-inline-button"
          disabled={work !== null}
          onClick={() => setSheetOpen(true)}
        >
          {editText}
        </Button>
      </Card>
      <input
        ref={chooser}
        type="file"
        accept="image/*"
        hidden
        onChange={(event) => {
          const file = event.target.files?.[0];
          // The same file may be chosen again after a failure.
          event.target.value = '';
          void picked(file);
        }}
      />
      {sheetOpen ? (
        <PictureSheet
          hasPicture={avatarUrl !== null}
          onChoose={choose}
          onClose={() => setSheetOpen(false)}
        />
      ) : null}
    </Section>
  );
}

function PictureSheet({
  hasPicture,
  onChoose,
  onClose,
}: {
  hasPicture: boolean;
  onChoose: () => void;
  onClose: () => void;
}) {
  const { client, refreshProfile } = useSession();
  const [confirming, setConfirming] = useState(false);
  const [removing, setRemoving] = useState(false);
  const [error, setError] = useState('');

  const remove = async () => {
    setRemoving(true);
    setError('');
    try {
      await client.patch('/me', { avatarUrl: null });
      await refreshProfile();
      onClose();
    } catch (failure) {
      setError(errorMessage(failure, 'Could not remove your picture'));
      setRemoving(false);
    }
  };

  return (
    <Sheet title="Profile picture" onClose={onClose}>
      {confirming ? (
        <>
          <p>People you chat with will see the first letter of your name instead.</p>
          <ErrorLine message={error} />
          <div className="settings-actions">
            <Button
              className="tw-button-warning"
              busy={removing}
              busyText="Removing…"
              onClick={() => void remove()}
            >
              Remove picture
            </Button>
            <Button variant="ghost" disabled={removing} onClick={() => setConfirming(false)}>
              Back
            </Button>
          </div>
        </>
      ) : (
        <div className="settings-actions">
          <Button icon="camera" onClick={onChoose}>
            {hasPicture ? 'Choose a new photo' : 'Choose a photo'}
          </Button>
          {hasPicture ? (
            <Button variant="ghost" icon="trash" onClick={() => setConfirming(true)}>
              {' Remove picture'}
            </Button>
          ) : null}
        </div>
      )}
    </Sheet>
  );
}
