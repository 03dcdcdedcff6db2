import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { PhoneInput } from '../../core/formats/phone-input';
import { saveFile } from '../../core/payments/file-saving';
import { FormError } from '../../core/session/form-parts';
import { Button } from '../../core/widgets/button';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { chatApi, chatKeys, type DriveFile } from './chat-api';
import { isBlockedName, megabytes, safeFileName } from './chat-rules';

const BLOCKED_DRIVE =
  'Executable files are not allowed — they could compromise the platform or other users’ devices.';

/** The drive: my files (reusable in chats, shareable view-only) and files shared with me. */
export function DriveTab() {
  const api = useApiClient();
  const queryClient = useQueryClient();
  const drive = useQuery({ queryKey: chatKeys.drive, queryFn: () => chatApi.drive(api) });
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState('');
  const [sharing, setSharing] = useState<DriveFile | null>(null);
  const input = useRef<HTMLInputElement>(null);

  const changed = async () => {
    await queryClient.invalidateQueries({ queryKey: chatKeys.drive });
    await queryClient.invalidateQueries({ queryKey: chatKeys.status });
  };
  const run = async (work: () => Promise<unknown>) => {
    setError('');
    try {
      await work();
      await changed();
    } catch (failure) {
      setError(errorMessage(failure));
    }
  };
  const add = async (file: File) => {
    if (isBlockedName(file.name)) return setError(BLOCKED_DRIVE);
    setUploading(true);
    await run(() => chatApi.uploadDrive(api, file));
    setUploading(false);
  };
  const view = (file: { id: string; name: string; mime: string }) =>
    run(async () => {
      // Shared files come from other people: the name is cleaned and executables never saved.
      if (isBlockedName(file.name)) throw new Error(BLOCKED_DRIVE);
      const blob = await chatApi.driveRaw(api, file.id);
      await saveFile(blob, safeFileName(file.name));
    });

  return (
    <div className="chat-drive">
      <p className="chat-muted">
        Files you share in chats live here — reuse them anywhere, or share them view-only with
        anyone by phone number. Drive space counts against your chat storage.
      </p>
      <Button
        icon="plus"
        busy={uploading}
        busyText="Uploading…"
        onClick={() => input.current?.click()}
      >
        Add a file
      </Button>
      <input
        ref={input}
        type="file"
        hidden
        aria-hidden
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = '';
          if (file) void add(file);
        }}
      />
      <FormError message={error} />
      {drive.isPending ? <Spinner /> : null}
      <h3>My files</h3>
      {drive.data && drive.data.mine.length === 0 ? (
        <p className="chat-muted">No files yet.</p>
      ) : null}
      <ul className="chat-rows">
        {(drive.data?.mine ?? []).map((f) => (
          <li key={f.id} className="chat-row">
            <span className="chat-row-main">
              <strong>{f.name}</strong>
              <span className="chat-muted">
                {megabytes(f.sizeBytes)} MB{f.shares ? ` · shared with ${f.shares}` : ''}
              </span>
            </span>
            <Button variant="ghost" className="chat-send-small" onClick={() => void view(f)}>
              View
            </Button>
            <Button variant="ghost" className="chat-send-small" onClick={() => setSharing(f)}>
              Share
            </Button>
            <Button
              variant="ghost"
              className="chat-send-small"
              onClick={() => void run(() => chatApi.deleteDrive(api, f.id))}
            >
              Delete
            </Button>
          </li>
        ))}
      </ul>
      {drive.data && drive.data.shared.length > 0 ? (
        <>
          <h3>Shared with me</h3>
          <ul className="chat-rows">
            {drive.data.shared.map((f) => (
              <li key={f.shareId} className="chat-row">
                <span className="chat-row-main">
                  <strong>{f.name}</strong>
                  <span className="chat-muted">
                    {megabytes(f.sizeBytes)} MB · shared by {f.sharedBy} · view-only
                  </span>
                </span>
                <Button variant="ghost" className="chat-send-small" onClick={() => void view(f)}>
                  View / download
                </Button>
                <Button
                  variant="ghost"
                  className="chat-send-small"
                  onClick={() => void run(() => chatApi.importDrive(api, f.id))}
                >
                  Import to my Drive
                </Button>
              </li>
            ))}
          </ul>
        </>
      ) : null}
      {sharing ? (
        <ShareFileSheet
          file={sharing}
          onClose={() => setSharing(null)}
          onShared={() => void changed()}
        />
      ) : null}
    </div>
  );
}

function ShareFileSheet({
  file,
  onClose,
  onShared,
}: {
  file: DriveFile;
  onClose: () => void;
  onShared: () => void;
}) {
  const api = useApiClient();
  const [phone, setPhone] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [done, setDone] = useState('');
  const share = async () => {
    setBusy(true);
    setError('');
    setDone('');
    try {
      const answer = await chatApi.shareDrive(api, file.id, phone);
      setDone(
        answer.recipientOnPlatform
          ? '✓ Shared — they can see it under Chats › Drive.'
          : '✓ Invite SMS sent — they can view the file once they sign up with that number.',
      );
      setPhone('');
      onShared();
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Sheet title={`Share — ${file.name}`} onClose={onClose}>
      <p className="chat-muted">
        View-only: they can look at this one file, download it, or import a copy into their own
        Drive. If they're not on Tawindo, they'll be invited by SMS (it mentions your username and
        the last 3 digits of your number) and must sign up with that phone number to view it.
      </p>
      <label htmlFor="chat-share-phone">Their phone number</label>
      <PhoneInput id="chat-share-phone" value={phone} onChange={setPhone} />
      <FormError message={error} />
      {done ? <p>{done}</p> : null}
      <Button busy={busy} busyText="Sharing…" disabled={!phone.trim()} onClick={() => void share()}>
        ↗ Share file
      </Button>
    </Sheet>
  );
}
