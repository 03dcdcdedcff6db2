import { useEffect, useRef, useState } from 'react';
import { errorMessage } from '../api/api-error';
import { useSession } from '../session/session-context';
import { Button } from '../widgets/button';
import { Card } from '../widgets/card';
import { Field } from '../widgets/field';
import { Icon } from '../widgets/icon';
import { TextInput } from '../widgets/text-input';
import { isPromptTarget, takePromptTarget } from './profile-prompt';
import { ErrorLine, Section } from './settings-parts';
import { NAME_TOO_SHORT, nameMissing, tidyName } from './settings-rules';

/** The display name: shown, then edited in place. */
export function NameSection() {
  const { client, profile, refreshProfile } = useSession();
  const missing = nameMissing(profile);
  const name = profile?.fullName ?? '';
  // Opened from the "Finish your account" prompt: straight into the editor. The target is only
  // read here (a render may run twice) and taken once the screen is up.
  const [editing, setEditing] = useState(() => isPromptTarget('name'));
  const [text, setText] = useState(() => (missing ? '' : name));
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [error, setError] = useState('');
  const editor = useRef<HTMLDivElement>(null);

  useEffect(() => {
    takePromptTarget('name');
    if (editing) editor.current?.scrollIntoView?.({ block: 'center' });
    // Only when the prompt opened the editor with the screen.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const open = () => {
    setText(missing ? '' : name);
    setError('');
    setSaved(false);
    setEditing(true);
  };

  const save = async () => {
    const tidy = tidyName(text);
    if (tidy.length < 2) {
      setError(NAME_TOO_SHORT);
      return;
    }
    setSaving(true);
    setError('');
    try {
      await client.patch('/me', { fullName: tidy });
      await refreshProfile();
      setEditing(false);
      setSaved(true);
    } catch (failure) {
      setError(errorMessage(failure));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Section title="Your name">
      {editing ? (
        <div ref={editor}>
          <Card className="settings-card settings-editor">
            <Field label="Full name">
              <TextInput
                autoFocus
                maxLength={120}
                placeholder="e.g. Wanjiru Kamau"
                autoComplete="name"
                value={text}
                onChange={(event) => setText(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === 'Enter') void save();
                }}
              />
            </Field>
            <p className="settings-note">
              Outlets, riders and the people you chat with see this name.
            </p>
            <ErrorLine message={error} />
            <div className="settings-actions">
              <Button busy={saving} busyText="Saving…" onClick={() => void save()}>
                Save name
              </Button>
              <Button variant="ghost" disabled={saving} onClick={() => setEditing(false)}>
                Cancel
              </Button>
            </div>
          </Card>
        </div>
      ) : (
        <Card className="settings-card">
          <div className="settings-card-main">
            <p className="settings-card-title">{missing ? 'No name yet' : name}</p>
            <p className="settings-card-hint">
              {saved ? (
                <span className="settings-saved">
                  <Icon name="check" decorative /> Saved
                </span>
              ) : missing ? (
                'Your phone number is standing in for it'
              ) : (
                'Outlets, riders and chats see this'
              )}
            </p>
          </div>
          <Button variant="ghost" className="settings-inline-button" onClick={open}>
            {missing ? 'Add' : 'Edit'}
          </Button>
        </Card>
      )}
    </Section>
  );
}
