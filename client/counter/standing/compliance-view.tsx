import { useState } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { useMutate } from '../../core/api/query';
import { formatDate } from '../../core/formats/date-time';
import { PhotoListUploader } from '../../core/identity/photo-list-uploader';
import { useSession } from '../../core/session/session-context';
import { Button } from '../../core/widgets/button';
import { Card } from '../../core/widgets/card';
import { Field } from '../../core/widgets/field';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import { TextInput } from '../../core/widgets/text-input';
import { TermsText } from './agreement';
import {
  acceptObligations,
  sendLicence,
  standingViewKeys,
  useCompliancePack,
  type AgreementText,
  type ChecklistEntry,
} from './standing-api';
import {
  conditionalLine,
  correctable,
  expiryLine,
  LICENCE_STATUS_LABELS,
  licenceAction,
  type Licence,
} from './standing-rules';
import './standing.css';

function LicenceSummary({ licence }: { licence: Licence }) {
  const api = useApiClient();
  return (
    <div className="standing-stack standing-licence">
      <strong>{LICENCE_STATUS_LABELS[licence.status] ?? licence.status}</strong>
      <span>{licence.licenseNumber}</span>
      {licence.holderName ? <span>in the name of {licence.holderName}</span> : null}
      <span>{expiryLine(licence)}</span>
      {licence.status === 'verified' && licence.verificationMethod ? (
        <span className="standing-muted">Confirmed via {licence.verificationMethod}</span>
      ) : null}
      {licence.rejectionReason ? (
        <span className="standing-error">{licence.rejectionReason}</span>
      ) : null}
      {(licence.images ?? []).length > 0 ? (
        <div className="standing-photos">
          {(licence.images ?? []).map((url, i) => (
            <img
              key={`${url}-${i}`}
              src={api.resolveMediaUrl(url)}
              alt={`Document photo ${i + 1}`}
            />
          ))}
        </div>
      ) : null}
    </div>
  );
}

function ObligationsSheet({ sla, onClose }: { sla: AgreementText; onClose: () => void }) {
  const { role } = useSession();
  const accept = useMutate(acceptObligations, [standingViewKeys.compliance], {
    onSuccess: onClose,
  });
  return (
    <Sheet title={sla.title ?? ''} onClose={onClose}>
      <div className="standing-block">
        <TermsText terms={sla} />
        {sla.accepted ? (
          <p className="standing-ok">
            You accepted these obligations
            {sla.acceptedAt ? ` on ${formatDate(sla.acceptedAt)}` : ''}. They apply for as long as
            you sell controlled goods.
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
              onClick={() => accept.mutate(sla.version ?? '')}
            >
              I have read these and I accept them
            </Button>
          </>
        ) : (
          <p className="standing-note">Only the outlet owner can accept these obligations.</p>
        )}
      </div>
    </Sheet>
  );
}

function LicenceSheet({ entry, onClose }: { entry: ChecklistEntry; onClose: () => void }) {
  const type = entry.licenseType;
  const previous = correctable(entry.license) ? entry.license : null;
  const [number, setNumber] = useState(previous?.licenseNumber ?? '');
  const [holder, setHolder] = useState(previous?.holderName ?? '');
  const [office, setOffice] = useState(previous?.issuingOffice ?? type.issuingAuthority ?? '');
  const [validFrom, setValidFrom] = useState(previous?.validFrom?.slice(0, 10) ?? '');
  const [validTo, setValidTo] = useState(previous?.validTo?.slice(0, 10) ?? '');
  const [photos, setPhotos] = useState<string[]>(previous?.images ?? []);
  const send = useMutate(sendLicence, [standingViewKeys.compliance], { onSuccess: onClose });
  const ready =
    number.trim() !== '' &&
    holder.trim() !== '' &&
    photos.length > 0 &&
    (!type.hasExpiry || validTo !== '');
  const submit = () =>
    send.mutate({
      id: previous?.id,
      body: {
        licenseTypeId: type.id,
        licenseNumber: number.trim(),
        holderName: holder.trim(),
        ...(office.trim() ? { issuingOffice: office.trim() } : {}),
        ...(validFrom ? { validFrom } : {}),
        ...(validTo ? { validTo } : {}),
        images: photos,
      },
    });
  return (
    <Sheet title={type.name} onClose={onClose}>
      <div className="standing-stack">
        <p className="standing-muted">
          Issued by {type.issuingAuthority}
          {type.legalBasis ? ` · ${type.legalBasis}` : ''}
        </p>
        <p>
          We check every licence with the office that issued it before switching your listings on,
          so the number and the name on it have to match the document exactly.
        </p>
        <Field label="Licence number, exactly as printed">
          <TextInput
            value={number}
            placeholder="The reference printed on the document"
            onChange={(e) => setNumber(e.target.value)}
          />
        </Field>
        <Field label="Whose name is on it?">
          <TextInput
            value={holder}
            placeholder={
              type.scope === 'professional'
                ? 'The pharmacist or practitioner'
                : 'The business it is issued to'
            }
            onChange={(e) => setHolder(e.target.value)}
          />
        </Field>
        <Field label="Which office issued this one?">
          <TextInput value={office} onChange={(e) => setOffice(e.target.value)} />
        </Field>
        <Field label="Valid from">
          <TextInput type="date" value={validFrom} onChange={(e) => setValidFrom(e.target.value)} />
        </Field>
        <Field label={type.hasExpiry ? 'Expires on' : 'Expires on (if any)'}>
          <TextInput type="date" value={validTo} onChange={(e) => setValidTo(e.target.value)} />
        </Field>
        <PhotoListUploader
          photos={photos}
          onChange={setPhotos}
          maximum={6}
          label="Photos of the document — front and back if it has two sides"
        />
        {send.error ? (
          <p className="standing-error" role="alert">
            {errorMessage(send.error)}
          </p>
        ) : null}
        <Button busy={send.isPending} busyText="Sending…" disabled={!ready} onClick={submit}>
          {previous ? 'Send the correction' : 'Send it for checking'}
        </Button>
      </div>
    </Sheet>
  );
}

function clearanceText(
  clearance: NonNullable<ReturnType<typeof useCompliancePack>['data']>['clearance'],
) {
  if (clearance?.cleared) {
    return [
      'You are cleared to sell',
      'Every licence your category needs is on file and confirmed with the office that issued it. Keep them current — we will remind you well before any of them expires.',
    ];
  }
  if (clearance?.hold === 'all') {
    return [
      'Your outlet cannot list yet',
      'Customers cannot see or buy anything from your shop until your licences are on file and we have confirmed them with the office that issued each one.',
    ];
  }
  return [
    'Your controlled products are on hold',
    'The rest of your shop is trading normally — only the products you marked as controlled are hidden.',
  ];
}

function mark(entry: ChecklistEntry): string {
  if (entry.satisfied) return '✅';
  return entry.requirement === 'mandatory' ? '❗' : '○';
}

/** "Licences & compliance". */
export function ComplianceView() {
  const pack = useCompliancePack();
  const [entry, setEntry] = useState<ChecklistEntry | null>(null);
  const [slaOpen, setSlaOpen] = useState(false);
  if (pack.error) {
    return (
      <p className="standing-error" role="alert">
        {errorMessage(pack.error)}
      </p>
    );
  }
  if (!pack.data) return <Spinner label="Loading" />;
  const { clearance, category, checklist, otherDocuments, sla } = pack.data;
  if (!clearance?.applies) {
    return (
      <div className="standing-view">
        <h2>Nothing to do here</h2>
        <p>
          {category?.icon} A {(category?.name ?? 'shop').toLowerCase()} does not need a trading
          licence on Tawindo, and you are not listing any controlled products. If you ever add one,
          this screen will tell you what it needs.
        </p>
      </div>
    );
  }
  const [title, text] = clearanceText(clearance);
  return (
    <div className="standing-view">
      <Card className="standing-card">
        <h2>{title}</h2>
        <p>{text}</p>
        {(clearance.blockers ?? []).map((b, i) => (
          <p key={i}>• {b.message}</p>
        ))}
        {sla ? (
          <button type="button" className="settings-row" onClick={() => setSlaOpen(true)}>
            <span className="settings-row-text">
              <span className="settings-row-title">{sla.title}</span>
              <span className="settings-row-hint">
                {sla.accepted
                  ? `Accepted${sla.acceptedAt ? ` on ${formatDate(sla.acceptedAt)}` : ''} — read them again any time`
                  : sla.acceptedVersion
                    ? 'These have been updated — read and accept the new version'
                    : 'Read and accept before you can list'}
              </span>
            </span>
          </button>
        ) : null}
      </Card>
      {category?.licenseNote ? <p className="standing-note">{category.licenseNote}</p> : null}
      <h3>Your licences</h3>
      <ul className="standing-list">
        {(checklist ?? []).map((e) => (
          <li key={e.licenseType.id} className="standing-item">
            <h4>
              <span aria-hidden="true">{mark(e)}</span> {e.licenseType.name}
            </h4>
            <span className="standing-muted">Issued by {e.licenseType.issuingAuthority}</span>
            {e.licenseType.legalBasis ? (
              <span className="standing-muted">{e.licenseType.legalBasis}</span>
            ) : null}
            {e.licenseType.description ? <span>{e.licenseType.description}</span> : null}
            {e.requirement === 'conditional' ? <span>{conditionalLine(e.note)}</span> : null}
            {e.requirement === 'mandatory' && e.note ? <span>{e.note}</span> : null}
            {e.license ? <LicenceSummary licence={e.license} /> : null}
            <Button variant="ghost" onClick={() => setEntry(e)}>
              {licenceAction(e.license)}
            </Button>
          </li>
        ))}
      </ul>
      {(otherDocuments ?? []).length > 0 ? (
        <>
          <h3>Other documents you have sent us</h3>
          <ul className="standing-list">
            {(otherDocuments ?? []).map((l) => (
              <li key={l.id} className="standing-item">
                <LicenceSummary licence={l} />
              </li>
            ))}
          </ul>
        </>
      ) : null}
      {entry ? <LicenceSheet entry={entry} onClose={() => setEntry(null)} /> : null}
      {slaOpen && sla ? <ObligationsSheet sla={sla} onClose={() => setSlaOpen(false)} /> : null}
    </div>
  );
}
