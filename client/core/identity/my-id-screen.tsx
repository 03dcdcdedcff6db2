import { useState } from 'react';
import { errorMessage } from '../api/api-error';
import { formatDate } from '../formats/date-time';
import { Button } from '../widgets/button';
import { Card } from '../widgets/card';
import { Field } from '../widgets/field';
import { Icon } from '../widgets/icon';
import { Spinner } from '../widgets/spinner';
import { TextInput } from '../widgets/text-input';
import {
  DOCUMENT_TYPES,
  useIdentity,
  useSendIdentity,
  type DocumentType,
  type IdentityState,
} from './identity-api';
import { PictureTile } from './picture-tile';
import './identity.css';
import { ChoiceRow } from '../widgets/choice-row';

/** Whether "Send for checking" may be pressed. */
export function identityFormReady(form: {
  number: string;
  name: string;
  idPicture: File | null;
  selfie: File | null;
}): boolean {
  return (
    form.idPicture !== null &&
    form.selfie !== null &&
    form.number.trim().length >= 5 &&
    form.name.trim().length >= 3
  );
}

/** Usage: `<MyIdScreen />` as the body of a role view's "My ID" sub-view. */
export function MyIdScreen() {
  const identity = useIdentity();
  const [sendingAgain, setSendingAgain] = useState(false);

  if (!identity.data) {
    if (identity.isError) {
      return (
        <p className="tw-error" role="alert">
          {errorMessage(identity.error)}
        </p>
      );
    }
    return <Spinner label="Loading your ID" />;
  }
  const state = identity.data;
  const showForm = state.status === 'not_submitted' || sendingAgain;
  return (
    <div className="tw-my-id">
      {state.requestedAt && state.status !== 'pending' ? <AskedForId state={state} /> : null}
      {showForm ? (
        <IdentityForm state={state} onSent={() => setSendingAgain(false)} />
      ) : (
        <IdentityStatusCard state={state} onSendAgain={() => setSendingAgain(true)} />
      )}
    </div>
  );
}

function AskedForId({ state }: { state: IdentityState }) {
  return (
    <Card className="tw-id-request">
      <h2>🪪 Tawindo has asked for your ID</h2>
      {state.requestReason ? <p>{state.requestReason}</p> : null}
      <p>
        Asked on {formatDate(state.requestedAt)}. We will never ask for your PIN, and nobody from
        Tawindo will ask you for these pictures over the phone or on WhatsApp — send them here.
      </p>
    </Card>
  );
}

function documentLine(state: IdentityState): string {
  return [state.documentLabel, state.documentNumberMasked].filter(Boolean).join(' ');
}

function IdentityStatusCard({
  state,
  onSendAgain,
}: {
  state: IdentityState;
  onSendAgain: () => void;
}) {
  if (state.status !== 'verified' && state.counterCheckedAt) {
    return (
      <Card className="tw-id-status">
        <h2>✅ Your ID has been checked</h2>
        <p>
          {documentLine(state)} · checked in person on {formatDate(state.counterCheckedAt)}. No
          counter will ask you for it again.
        </p>
        {state.status === 'pending' ? (
          <p>
            Your photos are still with us for the fuller check that riders and shop owners need.
          </p>
        ) : null}
      </Card>
    );
  }
  if (state.status === 'verified') {
    return (
      <Card className="tw-id-status tw-id-status-verified">
        <h2>
          <Icon name="check-circle" decorative /> Your identity is verified
        </h2>
        <p>
          {documentLine(state)}
          {state.reviewedAt ? ` · checked on ${formatDate(state.reviewedAt)}` : ''}
        </p>
        <p>If your document changes, ask support to withdraw this before sending a new one.</p>
      </Card>
    );
  }
  if (state.status === 'pending') {
    return (
      <Card className="tw-id-status">
        <h2>
          <Icon name="clock" decorative /> With us for checking
        </h2>
        <p>
          {documentLine(state)}
          {state.submittedAt ? ` · sent ${formatDate(state.submittedAt)}` : ''}. We will tell you as
          soon as somebody has looked at it — usually the same day.
        </p>
      </Card>
    );
  }
  return (
    <Card className="tw-id-status tw-id-status-rejected">
      <h2>
        <Icon name="undo" decorative /> It needs another look
      </h2>
      {state.rejectionReason ? <p>{state.rejectionReason}</p> : null}
      <Button onClick={onSendAgain}>Send it again</Button>
    </Card>
  );
}

function presetType(value: IdentityState['documentType']): DocumentType {
  return DOCUMENT_TYPES.some((t) => t.value === value) ? (value as DocumentType) : 'national_id';
}

function IdentityForm({ state, onSent }: { state: IdentityState; onSent: () => void }) {
  const [documentType, setDocumentType] = useState<DocumentType>(presetType(state.documentType));
  const [number, setNumber] = useState('');
  const [name, setName] = useState(state.documentName ?? '');
  const [idPicture, setIdPicture] = useState<File | null>(null);
  const [selfie, setSelfie] = useState<File | null>(null);
  const [error, setError] = useState('');
  const send = useSendIdentity();
  const ready = identityFormReady({ number, name, idPicture, selfie });

  function submit() {
    if (!ready || !idPicture || !selfie) return;
    setError('');
    send.mutate(
      { documentType, documentNumber: number, documentName: name, idPicture, selfie },
      {
        onSuccess: onSent,
        onError: (failure) => setError(errorMessage(failure)),
      },
    );
  }

  return (
    <form
      className="tw-id-form"
      onSubmit={(e) => {
        e.preventDefault();
        submit();
      }}
    >
      <p>
        Two pictures: your ID, and a selfie of you holding it. Somebody checks that the face is the
        face on the card — it is usually done the same day.
      </p>
      <div className="tw-field">
        <span className="tw-field-label" id="tw-id-document">
          Document
        </span>
        <ChoiceRow
          className="tw-choice-row"
          choiceClassName="tw-choice"
          labelledBy="tw-id-document"
          choices={DOCUMENT_TYPES}
          value={documentType}
          onChange={setDocumentType}
        />
      </div>
      <Field label="Number on the document">
        <TextInput
          value={number}
          placeholder="23456789"
          autoComplete="off"
          onChange={(e) => setNumber(e.target.value.toUpperCase())}
        />
      </Field>
      <Field label="Name, exactly as the document reads it">
        <TextInput
          value={name}
          placeholder="JANE WANJIKU KAMAU"
          autoComplete="off"
          onChange={(e) => setName(e.target.value)}
        />
      </Field>
      <div className="tw-picture-tiles">
        <PictureTile
          label="Your ID"
          icon="id-card"
          hint="Flat, in good light, all four corners in the frame"
          capture="environment"
          picture={idPicture}
          onPicture={setIdPicture}
        />
        <PictureTile
          label="Selfie with it"
          icon="selfie"
          hint="Hold the ID beside your face — both readable"
          capture="user"
          picture={selfie}
          onPicture={setSelfie}
        />
      </div>
      <p className="tw-note">
        These two pictures are not stored with your shop photos and are never shown to anyone but
        the person reviewing them. Every time one is opened, we record who opened it.
      </p>
      {error ? (
        <p className="tw-error" role="alert">
          {error}
        </p>
      ) : null}
      <Button type="submit" disabled={!ready} busy={send.isPending} busyText="Sending…">
        Send for checking
      </Button>
    </form>
  );
}
