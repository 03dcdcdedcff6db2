import { useState } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { useMutate } from '../../core/api/query';
import { Button } from '../../core/widgets/button';
import { EmptyText } from '../../core/widgets/empty-text';
import { Field } from '../../core/widgets/field';
import { Segmented } from '../../core/widgets/segmented';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import { answerVisit, standingViewKeys, useVisits, type VisitToConfirm } from './standing-api';
import './standing.css';

const ANSWERS = [
  { value: 'confirmed', label: 'Yes, they came' },
  { value: 'did_not_visit', label: 'No, nobody came' },
  { value: 'wrong_retailer', label: 'They meant another shop' },
  { value: 'other', label: 'Something else' },
] as const;

const VISIT_TIME = new Intl.DateTimeFormat('en-KE', {
  day: 'numeric',
  month: 'short',
  hour: '2-digit',
  minute: '2-digit',
});

function visitTime(value: string | null | undefined): string {
  const date = value ? new Date(value) : null;
  return date && !Number.isNaN(date.getTime()) ? VISIT_TIME.format(date) : '';
}

function AnswerSheet({ visit, onClose }: { visit: VisitToConfirm; onClose: () => void }) {
  const [response, setResponse] = useState<string>('');
  const [note, setNote] = useState('');
  const send = useMutate(answerVisit, [standingViewKeys.visits], { onSuccess: onClose });
  return (
    <Sheet title="Answer" onClose={onClose}>
      <div className="standing-stack">
        <p>Did an agent visit you about {visit.campaign?.name}?</p>
        <Segmented
          role="radio"
          label="Your answer"
          options={ANSWERS.map((a) => ({ value: a.value, label: a.label }))}
          value={response}
          onChange={setResponse}
        />
        {response && response !== 'confirmed' ? (
          <Field label="Anything to add? (optional)">
            <TextInput value={note} maxLength={500} onChange={(e) => setNote(e.target.value)} />
          </Field>
        ) : null}
        {send.error ? (
          <p className="standing-error" role="alert">
            {errorMessage(send.error, 'Could not send your answer')}
          </p>
        ) : null}
        <div className="standing-row">
          <Button variant="ghost" onClick={onClose}>
            Not now
          </Button>
          <Button
            busy={send.isPending}
            disabled={!response}
            onClick={() =>
              send.mutate({
                id: visit.id,
                response,
                note: response === 'confirmed' ? undefined : note.trim() || undefined,
              })
            }
          >
            Send
          </Button>
        </div>
      </div>
    </Sheet>
  );
}

/** "Confirm agent visits". */
export function VisitsView() {
  const visits = useVisits();
  const [open, setOpen] = useState<VisitToConfirm | null>(null);
  const list = visits.data ?? [];
  return (
    <div className="standing-stack">
      <p className="standing-note">
        When a brand’s agent calls on your shop about a campaign, we ask you to confirm it. It takes
        one tap and it helps make sure agents are paid for work they really did.
      </p>
      {visits.error ? (
        <p className="standing-error" role="alert">
          {errorMessage(visits.error)}
        </p>
      ) : visits.isPending ? (
        <Spinner label="Loading" />
      ) : list.length === 0 ? (
        <EmptyText icon="clipboard">Nothing to confirm right now.</EmptyText>
      ) : (
        <ul className="standing-list">
          {list.map((visit) => (
            <li key={visit.id} className="standing-item">
              <h3>{visit.campaign?.name}</h3>
              <span className="standing-muted">
                {visit.campaign?.manufacturer?.name || 'A brand'} · {visitTime(visit.startedAt)}
              </span>
              <span>Agent {visit.agent?.user?.fullName || visit.agent?.code}</span>
              <Button variant="ghost" onClick={() => setOpen(visit)}>
                Answer
              </Button>
            </li>
          ))}
        </ul>
      )}
      {open ? <AnswerSheet visit={open} onClose={() => setOpen(null)} /> : null}
    </div>
  );
}
