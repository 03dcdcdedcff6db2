import type { ReactNode } from 'react';
import { errorMessage } from '../../core/api/api-error';
import { useMutate } from '../../core/api/query';
import { formatDate } from '../../core/formats/date-time';
import { useSession } from '../../core/session/session-context';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import {
  acceptAgreement,
  standingViewKeys,
  useAgreementText,
  type AgreementText,
} from './standing-api';
import './standing.css';

/** The summary, the sections as bullets and the version of an agreement. */
export function TermsText({ terms }: { terms: AgreementText }) {
  return (
    <div className="standing-terms">
      {terms.summary ? <p>{terms.summary}</p> : null}
      {(terms.sections ?? []).map((section, index) => (
        <section key={index}>
          {section.title ? <h3>{section.title}</h3> : null}
          <ul>
            {(section.items ?? []).map((item, i) => (
              <li key={i}>{item}</li>
            ))}
          </ul>
        </section>
      ))}
      <p className="standing-muted">Version {terms.version}</p>
    </div>
  );
}

/** The agreement with the owner's accept button, or the note for staff. */
export function AgreementBlock({
  agreement,
  onAccepted,
}: {
  agreement: AgreementText;
  onAccepted?: () => void;
}) {
  const { role } = useSession();
  const accept = useMutate(acceptAgreement, [standingViewKeys.agreement], {
    onSuccess: () => onAccepted?.(),
  });
  return (
    <div className="standing-block">
      <TermsText terms={agreement} />
      {agreement.accepted ? (
        <p className="standing-ok">
          You accepted these terms
          {agreement.acceptedAt ? ` on ${formatDate(agreement.acceptedAt)}` : ''}. They apply for as
          long as your outlet sells on Tawindo.
        </p>
      ) : role === 'kiosk_owner' ? (
        <>
          {accept.error ? (
            <p className="standing-error" role="alert">
              {errorMessage(accept.error)}
            </p>
          ) : null}
          <Button
            busy={accept.isPending}
            busyText="Saving…"
            onClick={() => accept.mutate(agreement.version ?? '')}
          >
            I have read these and I accept them
          </Button>
        </>
      ) : (
        <p className="standing-note">
          Only the outlet owner can accept these terms. We have told them — ask them to open Tawindo
          and accept, and the till works again straight away.
        </p>
      )}
    </div>
  );
}

/**
 * Shows `children` once the current agreement is accepted. When the agreement cannot be read
 * (offline, or the platform failed) the view opens anyway: the till must work offline, and the
 * platform refuses what an unaccepted counter may not do.
 */
export function AgreementGate({ what, children }: { what: string; children: ReactNode }) {
  const agreement = useAgreementText();
  // Offline the read is paused, not fetching: the till opens rather than waiting for a signal.
  if (agreement.isPending && agreement.fetchStatus === 'fetching')
    return <Spinner label="Loading" />;
  const data = agreement.data;
  if (!data || data.accepted !== false) return <>{children}</>;
  const changed = !!data.acceptedVersion;
  return (
    <div className="standing-gate">
      <h2>{changed ? 'Your terms have changed' : 'One thing before you start selling'}</h2>
      <p>
        {changed
          ? `We have updated your retailer agreement. Read it and accept the new version, and ${what} straight away.`
          : `Read your retailer agreement and accept it, and ${what} straight away.`}
      </p>
      <Card className="standing-card">
        <h3>{data.title}</h3>
        <AgreementBlock agreement={data} />
      </Card>
    </div>
  );
}

export function AgreementSheet({ onClose }: { onClose: () => void }) {
  const agreement = useAgreementText();
  return (
    <Sheet title={agreement.data?.title || 'Your retailer agreement'} onClose={onClose}>
      {agreement.data ? (
        <AgreementBlock agreement={agreement.data} onAccepted={onClose} />
      ) : (
        <Spinner label="Loading" />
      )}
    </Sheet>
  );
}

/** The "Retailer agreement" view. */
export function AgreementView() {
  const agreement = useAgreementText();
  if (agreement.error) {
    return (
      <p className="standing-error" role="alert">
        {errorMessage(agreement.error)}
      </p>
    );
  }
  if (!agreement.data) return <Spinner label="Loading" />;
  return (
    <div className="standing-view">
      <h2>{agreement.data.title}</h2>
      <AgreementBlock agreement={agreement.data} />
    </div>
  );
}
