import type { MouseEvent } from 'react';
import { errorMessage } from '../api/api-error';
import { PRIVACY_URL, TERMS_URL } from '../session/legal-links';
import { openOutside } from '../startup/open-outside';
import { Card } from '../widgets/card';
import { Spinner } from '../widgets/spinner';
import { useAgreement, type LegalDocument } from './settings-api';
import './settings.css';

function OutsideLink({ href, children }: { href: string; children: string }) {
  const open = (event: MouseEvent) => {
    event.preventDefault();
    openOutside(href);
  };
  return (
    <a className="tw-link" href={href} target="_blank" rel="noreferrer" onClick={open}>
      {children}
    </a>
  );
}

function Document({ document }: { document: LegalDocument }) {
  return (
    <>
      <Card className="settings-legal">
        <h2>{document.title}</h2>
        <p>{document.summary}</p>
        <p className="settings-note">Version {document.version}</p>
      </Card>
      {(document.sections ?? []).map((section, index) => (
        <Card key={index} className="settings-legal">
          <h3>{section.title}</h3>
          {(section.items ?? []).map((item, at) => (
            <p key={at} className="settings-legal-item">
              • {item}
            </p>
          ))}
        </Card>
      ))}
    </>
  );
}

/** The terms and the privacy policy the user accepted, with the full texts on the website. */
export function TermsScreen() {
  const terms = useAgreement('terms');
  const privacy = useAgreement('privacy');
  const failure = terms.error ?? privacy.error;
  return (
    <div className="settings-terms">
      <Card>
        <p>The full legal documents you accepted at signup are on our website:</p>
        <p>
          <OutsideLink href={TERMS_URL}>Terms and Conditions</OutsideLink>
          {' · '}
          <OutsideLink href={PRIVACY_URL}>Privacy Policy</OutsideLink>
        </p>
      </Card>
      {terms.isPending || privacy.isPending ? (
        <Spinner />
      ) : failure ? (
        <p className="settings-error" role="alert">
          {errorMessage(failure)}
        </p>
      ) : null}
      {terms.data ? <Document document={terms.data} /> : null}
      {privacy.data ? <Document document={privacy.data} /> : null}
    </div>
  );
}
