import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { parseMultipart, type FormPart } from '../http/multipart';
import { Problem } from '../http/problem';
import { created, ok, type Area, type RawBody } from '../http/router';
import { BodyReader } from '../http/validate';
import { imageTypeOf } from './media';

/** The largest picture kept; the client sends pictures of at most 2000 pixels, far below it. */
export const PICTURE_MAX_BYTES = 10 * 1024 * 1024;
const FORM_OVERHEAD_BYTES = 64 * 1024;
export const PHOTO_PREFIX = '/v1/media/photos/';

export const DOCUMENT_LABELS: Record<string, string> = {
  national_id: 'National ID',
  passport: 'Passport',
  alien_id: 'Foreign national certificate',
};

interface IdentityRow {
  status: string;
  document_type: string | null;
  document_number: string | null;
  document_name: string | null;
  submitted_at: number | null;
  reviewed_at: number | null;
  counter_checked_at: number | null;
  rejection_reason: string | null;
  requested_at: number | null;
  request_reason: string | null;
}

const iso = (ms: number | null) => (ms === null ? null : new Date(ms).toISOString());

export function maskNumber(number: string | null): string | null {
  if (!number) return null;
  return `••••${number.slice(-Math.min(4, Math.max(1, number.length - 2)))}`;
}

export function identityOf(db: Db, userId: string) {
  const row = db.prepare('SELECT * FROM identity_checks WHERE user_id = ?').get(userId) as
    IdentityRow | undefined;
  if (!row) return { status: 'not_submitted' };
  return {
    status: row.status,
    documentType: row.document_type,
    documentName: row.document_name,
    documentLabel: row.document_type ? DOCUMENT_LABELS[row.document_type] : null,
    documentNumberMasked: maskNumber(row.document_number),
    submittedAt: iso(row.submitted_at),
    reviewedAt: iso(row.reviewed_at),
    counterCheckedAt: iso(row.counter_checked_at),
    rejectionReason: row.rejection_reason,
    requestedAt: iso(row.requested_at),
    requestReason: row.request_reason,
  };
}

/** A picture part of a form: present, within the limit, and a JPEG, PNG or WebP by its bytes. */
function picture(parts: FormPart[], name: string, missing: string) {
  const part = parts.find((p) => p.name === name);
  if (!part || part.bytes.length === 0) throw Problem.validation([missing]);
  if (part.bytes.length > PICTURE_MAX_BYTES) {
    throw new Problem(413, 'That picture is larger than 10 MB.');
  }
  const type = imageTypeOf(part.bytes);
  if (!type) throw new Problem(415, 'Only JPEG, PNG or WebP pictures can be uploaded.');
  return { bytes: Buffer.from(part.bytes), type };
}

function textPart(parts: FormPart[], name: string): string {
  return (
    parts
      .find((p) => p.name === name)
      ?.bytes.toString('utf8')
      .trim() ?? ''
  );
}

const PICTURE_ANSWERS = {
  413: 'a picture is larger than 10 MB',
  415: 'not a form, or a file is not a JPEG, PNG or WebP picture',
};

export const identityArea: Area = {
  name: 'identity',
  routes: [
    {
      method: 'GET',
      path: '/me/identity',
      access: 'user',
      summary: "The caller's identity check.",
      answers: {
        200: '{ status, documentType, documentName, documentLabel, documentNumberMasked, submittedAt, reviewedAt, counterCheckedAt, rejectionReason, requestedAt, requestReason }',
      },
      handle(ctx) {
        return ok(identityOf(ctx.services.db, ctx.user().userId));
      },
    },
    {
      method: 'POST',
      path: '/me/identity',
      access: 'user',
      summary: 'Send an ID for checking: the ID picture, a selfie holding it and what it reads.',
      accepts:
        'multipart/form-data: file (the ID), selfie, documentType, documentNumber (5–30), documentName (3–100)',
      answers: {
        200: 'the identity check, now pending',
        409: 'the identity is already verified or being checked',
        422: 'a picture or a field is missing or wrong',
        ...PICTURE_ANSWERS,
      },
      rawBody: { maxBytes: 2 * PICTURE_MAX_BYTES + FORM_OVERHEAD_BYTES },
      handle(ctx) {
        const { userId } = ctx.user();
        const { db } = ctx.services;
        const parts = parseMultipart(ctx.body as RawBody);
        const errors: string[] = [];
        const type = textPart(parts, 'documentType');
        const number = textPart(parts, 'documentNumber').toUpperCase();
        const name = textPart(parts, 'documentName');
        if (!DOCUMENT_LABELS[type]) errors.push('Choose the kind of document.');
        if (!/^[A-Z0-9-]{5,30}$/.test(number)) {
          errors.push('Type the number on the document (5 to 30 letters and digits).');
        }
        if (name.length < 3 || name.length > 100) {
          errors.push('Type the name exactly as the document reads it.');
        }
        if (errors.length > 0) throw Problem.validation(errors);
        const document = picture(parts, 'file', 'Attach a picture of your ID.');
        const selfie = picture(parts, 'selfie', 'Attach a selfie of you holding your ID.');
        const current = identityOf(db, userId).status;
        if (current === 'verified' || current === 'pending') {
          throw Problem.conflict(
            current === 'verified'
              ? 'Your identity is already verified.'
              : 'Your ID is already with us for checking.',
          );
        }
        const now = ctx.services.now();
        db.transaction(() => {
          const keep = db.prepare(
            'INSERT INTO identity_pictures (id, user_id, role, content_type, bytes, created_at) VALUES (?, ?, ?, ?, ?, ?)',
          );
          keep.run(
            randomUUID(),
            userId,
            'document',
            document.type.contentType,
            document.bytes,
            now,
          );
          keep.run(randomUUID(), userId, 'selfie', selfie.type.contentType, selfie.bytes, now);
          db.prepare(
            `INSERT INTO identity_checks (user_id, status, document_type, document_number, document_name, submitted_at)
             VALUES (?, 'pending', ?, ?, ?, ?)
             ON CONFLICT (user_id) DO UPDATE SET status = 'pending', document_type = excluded.document_type,
               document_number = excluded.document_number, document_name = excluded.document_name,
               submitted_at = excluded.submitted_at, reviewed_at = NULL, rejection_reason = NULL`,
          ).run(userId, type, number, name, now);
        })();
        return ok(identityOf(db, userId));
      },
    },
    {
      method: 'GET',
      path: '/buyer-requirements',
      access: 'public',
      summary: 'The rules items carry for their buyers: age limits, documents to show or attach.',
      answers: {
        200: 'array of { id, name, badgeLabel, stage, requiresUpload, minimumAge?, legalBasis }',
      },
      handle(ctx) {
        const rows = ctx.services.db
          .prepare('SELECT * FROM buyer_requirements ORDER BY position')
          .all() as Array<{
          id: string;
          name: string;
          badge_label: string;
          stage: string;
          requires_upload: number;
          minimum_age: number | null;
          legal_basis: string | null;
        }>;
        return ok(
          rows.map((r) => ({
            id: r.id,
            name: r.name,
            badgeLabel: r.badge_label,
            stage: r.stage,
            requiresUpload: r.requires_upload === 1,
            ...(r.minimum_age === null ? {} : { minimumAge: r.minimum_age }),
            legalBasis: r.legal_basis,
          })),
        );
      },
    },
    {
      method: 'POST',
      path: '/media',
      access: 'user',
      summary:
        'Upload a photo shown to buyers (multipart, part "file"); answers where it is served.',
      accepts: 'multipart/form-data with a JPEG, PNG or WebP picture in the part "file"',
      answers: {
        201: '{ id, url, contentType, size }',
        422: 'no file, or an empty one',
        ...PICTURE_ANSWERS,
      },
      rawBody: { maxBytes: PICTURE_MAX_BYTES + FORM_OVERHEAD_BYTES },
      handle(ctx) {
        const { userId } = ctx.user();
        const photo = picture(
          parseMultipart(ctx.body as RawBody),
          'file',
          'Attach the picture as the form part "file".',
        );
        const id = randomUUID();
        ctx.services.db
          .prepare(
            'INSERT INTO media_photos (id, owner_user_id, content_type, extension, bytes, created_at) VALUES (?, ?, ?, ?, ?, ?)',
          )
          .run(
            id,
            userId,
            photo.type.contentType,
            photo.type.extension,
            photo.bytes,
            ctx.services.now(),
          );
        return created({
          id,
          url: `${PHOTO_PREFIX}${id}.${photo.type.extension}`,
          contentType: photo.type.contentType,
          size: photo.bytes.length,
        });
      },
    },
    {
      method: 'GET',
      path: '/media/photos/:name',
      access: 'public',
      summary: 'A photo shown to buyers, as uploaded.',
      answers: { 200: 'the picture', 404: 'no such picture' },
      handle(ctx) {
        const match = /^([0-9a-f-]{36})\.([a-z]{3,4})$/.exec(ctx.params.name);
        const row = match
          ? (ctx.services.db
              .prepare('SELECT content_type, extension, bytes FROM media_photos WHERE id = ?')
              .get(match[1]) as
              { content_type: string; extension: string; bytes: Buffer } | undefined)
          : undefined;
        if (!row || row.extension !== match?.[2])
          throw Problem.notFound('There is no such picture.');
        return {
          file: { contentType: row.content_type, bytes: row.bytes },
          headers: {
            'X-Content-Type-Options': 'nosniff',
            'Content-Security-Policy': "default-src 'none'; sandbox",
            'Cache-Control': 'public, max-age=31536000, immutable',
          },
        };
      },
    },
  ],
};

function userByPhone(db: Db, phone: string): string {
  const row = db.prepare('SELECT id FROM users WHERE phone = ?').get(phone) as
    { id: string } | undefined;
  if (!row) throw Problem.notFound('There is no user with that phone number.');
  return row.id;
}

export const identityControlsArea: Area = {
  name: 'identity-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/identity/review',
      access: 'public',
      summary: 'Review a pending identity submission as the platform would: approve or reject it.',
      accepts: 'phone, outcome ("verified" | "rejected"), reason? (for a rejection)',
      answers: {
        200: 'the identity check',
        404: 'no such user',
        409: 'nothing is waiting for review',
        422: 'outcome missing or unknown',
      },
      handle(ctx) {
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const phone = body.phone();
        const outcome = body.raw('outcome');
        if (outcome !== 'verified' && outcome !== 'rejected') {
          body.fail('outcome must be "verified" or "rejected".');
        }
        const reason = body.optionalText('reason', 300, 'reason can have at most 300 characters.');
        body.done();
        const userId = userByPhone(db, phone);
        if (identityOf(db, userId).status !== 'pending') {
          throw Problem.conflict('Nothing from this user is waiting for review.');
        }
        db.prepare(
          'UPDATE identity_checks SET status = ?, reviewed_at = ?, rejection_reason = ?, requested_at = NULL, request_reason = NULL WHERE user_id = ?',
        ).run(
          outcome,
          ctx.services.now(),
          outcome === 'rejected' ? (reason ?? 'The pictures could not be read.') : null,
          userId,
        );
        return ok(identityOf(db, userId));
      },
    },
  ],
};
