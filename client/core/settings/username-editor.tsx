import { useState } from 'react';
import { errorMessage } from '../api/api-error';
import { useMutate } from '../api/query';
import { Button } from '../widgets/button';
import { Card } from '../widgets/card';
import { TextInput } from '../widgets/text-input';
import { settingsKeys } from './settings-api';
import { ErrorLine, Section, SuccessLine } from './settings-parts';
import { canSaveUsername, USERNAME_MAX, usernameInput } from './settings-rules';

export interface UsernameEditorProps {
  current: string | null | undefined;
  label: string;
  save: (username: string) => Promise<unknown>;
  busy: boolean;
}

/** "@handle": shown, then edited; letters and digits only. */
export function UsernameEditor({ current, label, save, busy }: UsernameEditorProps) {
  const [editing, setEditing] = useState(false);
  const [text, setText] = useState('');
  const [error, setError] = useState('');
  const [done, setDone] = useState(false);

  const submit = async () => {
    setError('');
    try {
      await save(text);
      setEditing(false);
      setDone(true);
    } catch (failure) {
      setError(errorMessage(failure, 'Could not save'));
    }
  };

  return (
    <Section title="Username">
      <Card className="settings-card settings-username">
        <div className="settings-card-main">
          <p className="settings-card-title">@{current ? current : '—'}</p>
          <p className="settings-card-hint">{label}</p>
        </div>
        {editing ? null : (
          <Button
            variant="ghost"
            className="settings-inline-button"
            onClick={() => {
              setText(current ?? '');
              setError('');
              setDone(false);
              setEditing(true);
            }}
          >
            Edit
          </Button>
        )}
      </Card>
      {editing ? (
        <div className="settings-editor">
          <TextInput
            aria-label="Username"
            autoFocus
            autoComplete="off"
            spellCheck={false}
            placeholder="lettersandnumbers"
            maxLength={USERNAME_MAX}
            value={text}
            onChange={(event) => setText(usernameInput(event.target.value))}
          />
          <ErrorLine message={error} />
          <div className="settings-actions">
            <Button
              busy={busy}
              busyText="…"
              disabled={!canSaveUsername(text, current)}
              onClick={() => void submit()}
            >
              Save
            </Button>
            <Button variant="ghost" disabled={busy} onClick={() => setEditing(false)}>
              Cancel
            </Button>
          </div>
        </div>
      ) : null}
      {done ? <SuccessLine message="✓ Username updated" /> : null}
    </Section>
  );
}

/** The customer's username, on the consumer profile. */
export function ConsumerUsername({ current }: { current: string | null | undefined }) {
  const saving = useMutate(
    (api, username: string) => api.patch('/consumer/profile', { username }),
    [settingsKeys.consumerProfile],
  );
  return (
    <UsernameEditor
      current={current}
      label="How other users find you — letters and numbers only"
      save={(username) => saving.mutateAsync(username)}
      busy={saving.isPending}
    />
  );
}

/** The outlet's public handle, for its owner. */
export function OutletUsername({ current }: { current: string | null | undefined }) {
  const saving = useMutate(
    (api, username: string) => api.patch('/kiosk/me', { username }),
    [settingsKeys.outlet],
  );
  return (
    <UsernameEditor
      current={current}
      label="Your outlet's public handle — letters and numbers only"
      save={(username) => saving.mutateAsync(username)}
      busy={saving.isPending}
    />
  );
}
