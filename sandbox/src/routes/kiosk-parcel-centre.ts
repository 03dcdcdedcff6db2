import { randomInt } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, type Area, type RouteContext } from '../http/router';
import { BodyReader } from '../http/validate';
import { NOT_A_COUNTER, kioskCaller, type KioskCaller } from './kiosk-access';
import { parcelDelivered } from './long-haul';
import { insertBooking, walkInIdentity } from './parcels';

export const OWNER_ONLY_PARCELS = 'Only the retailer owner can activate Tawindo Parcels.';
export const NOT_A_PARCEL_CENTRE = 'This counter is not an approved parcel centre.';
export const WRONG_PICKUP_PIN =
  'That pickup PIN is not right — ask the recipient for the PIN on their phone.';
const HHMM = /^([01]\d|2[0-3]):[0-5]\d$/;

interface CentreRow {
  status: string;
  note: string | null;
  id_number: string | null;
  images: string;
  open_time: string | null;
  close_time: string | null;
}

function centreOf(db: Db, orgId: string): CentreRow | undefined {
  return db.prepare('SELECT * FROM kiosk_parcel_centres WHERE org_id = ?').get(orgId) as
    CentreRow | undefined;
}

function latestAgreement(db: Db) {
  const row = db
    .prepare('SELECT * FROM parcel_centre_agreement_versions ORDER BY published_at DESC LIMIT 1')
    .get() as { version: string; title: string; summary: string; sections: string } | undefined;
  return row
    ? {
        title: row.title,
        summary: row.summary,
        sections: JSON.parse(row.sections) as unknown[],
        version: row.version,
      }
    : null;
}

function hasHours(db: Db, orgId: string): boolean {
  return (
    db.prepare('SELECT 1 FROM kiosk_opening_hours WHERE org_id = ? LIMIT 1').get(orgId) !==
    undefined
  );
}

function idPhotoOf(db: Db, userId: string): string | null {
  const row = db.prepare('SELECT status FROM identity_checks WHERE user_id = ?').get(userId) as
    { status: string } | undefined;
  return row && row.status !== 'not_submitted' ? 'on-file' : null;
}

/** The outlet's storefront photos (close-up, building): its own, else those of its application. */
export function storefrontImages(db: Db, orgId: string): string[] {
  const own = db
    .prepare('SELECT storefront_images FROM kiosk_settings WHERE org_id = ?')
    .get(orgId) as { storefront_images: string } | undefined;
  const images = own ? (JSON.parse(own.storefront_images) as string[]) : [];
  if (images.length > 0) return images;
  const row = centreOf(db, orgId);
  return row ? (JSON.parse(row.images) as string[]) : [];
}

/** Keeps new storefront photos as the outlet's own. */
export function setStorefrontImages(db: Db, orgId: string, images: readonly string[]): void {
  db.prepare('UPDATE kiosk_settings SET storefront_images = ? WHERE org_id = ?').run(
    JSON.stringify(images),
    orgId,
  );
}

/** The parcel-centre members of GET /kiosk/me. */
export function parcelCentreMembers(db: Db, orgId: string) {
  const row = centreOf(db, orgId);
  return {
    images: storefrontImages(db, orgId),
    idNumber: row?.id_number ?? null,
    openTime: row?.open_time ?? null,
    closeTime: row?.close_time ?? null,
  };
}

function approved(ctx: RouteContext): KioskCaller {
  const caller = kioskCaller(ctx);
  if (centreOf(ctx.services.db, caller.orgId)?.status !== 'approved')
    throw Problem.forbidden(NOT_A_PARCEL_CENTRE);
  return caller;
}

interface InboundRow {
  id: string;
  tracking_code: string;
  receiver_name: string;
  receiver_phone: string;
  weight: number;
  status: string;
  pickup_pin: string | null;
}

function inboundParcel(db: Db, orgId: string, id: string): InboundRow {
  const row = db
    .prepare("SELECT * FROM parcels WHERE id = ? AND dest_kiosk_id = ? AND status = 'at_kiosk'")
    .get(id, orgId) as InboundRow | undefined;
  if (!row) throw Problem.notFound('That parcel is not waiting at your counter.');
  return row;
}

export const kioskParcelCentreArea: Area = {
  name: 'kiosk-parcel-centre',
  routes: [
    {
      method: 'GET',
      path: '/kiosk/parcel-center',
      access: 'user',
      summary:
        "The counter's parcel-centre state, what an application still needs, and the agreement to accept.",
      answers: {
        200: '{ status, note, requirements { images, idNumber, idPhoto, workingHours }, agreement { title, summary, sections, version } }',
        403: NOT_A_COUNTER,
      },
      handle(ctx) {
        const caller = kioskCaller(ctx);
        const { db } = ctx.services;
        const row = centreOf(db, caller.orgId);
        const images = storefrontImages(db, caller.orgId);
        return ok({
          status: row?.status ?? 'none',
          note: row?.note ?? null,
          requirements: {
            images: images.length >= 2,
            idNumber: !!row?.id_number,
            idPhoto: idPhotoOf(db, caller.userId) !== null,
            workingHours: hasHours(db, caller.orgId) || !!(row?.open_time && row.close_time),
          },
          agreement: latestAgreement(db),
        });
      },
    },
    {
      method: 'POST',
      path: '/kiosk/parcel-center/apply',
      access: 'user',
      summary:
        'Apply (or re-apply) to be a parcel centre; the owner only. The application records the agreement version it accepted.',
      accepts:
        'agreementAccepted (true), agreementVersion?, idNumber, openTime? closeTime? (when no opening hours), images? (close-up, building)',
      answers: {
        200: 'the parcel-centre state',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_PARCELS}`,
        409: 'already approved or pending',
        422: 'the agreement not accepted, no ID number, fewer than two photos, or no hours',
      },
      handle(ctx) {
        const caller = kioskCaller(ctx);
        if (caller.role !== 'kiosk_owner') throw Problem.forbidden(OWNER_ONLY_PARCELS);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        if (body.raw('agreementAccepted') !== true)
          body.fail('Accept the Parcel Logistics Centre agreement.');
        const idNumber = body.text('idNumber', {
          missing: 'Enter your national ID number.',
          max: 20,
        });
        const agreement = latestAgreement(db);
        const version = body.raw('agreementVersion');
        if (version !== undefined && version !== agreement?.version) {
          body.fail('A newer version of the agreement is out — read it again first.');
        }
        const row = centreOf(db, caller.orgId);
        const images = body.raw('images');
        let photos = storefrontImages(db, caller.orgId);
        if (images !== undefined) {
          if (
            !Array.isArray(images) ||
            images.length !== 2 ||
            !images.every((i) => typeof i === 'string' && i !== '')
          ) {
            body.fail('Send both storefront photos: the close-up and the building.');
          } else photos = images as string[];
        }
        if (photos.length < 2) body.fail('Add two storefront photos (close-up + building).');
        const open = body.raw('openTime');
        const close = body.raw('closeTime');
        if (!hasHours(db, caller.orgId)) {
          if (
            typeof open !== 'string' ||
            !HHMM.test(open) ||
            typeof close !== 'string' ||
            !HHMM.test(close)
          ) {
            body.fail('Enter when you open and close (HH:MM).');
          }
        }
        body.done();
        if (row && (row.status === 'approved' || row.status === 'pending')) {
          throw Problem.conflict('Your application is already with us.');
        }
        db.prepare(
          `INSERT INTO kiosk_parcel_centres (org_id, status, note, id_number, agreement_version, images, open_time, close_time, applied_by, applied_at)
           VALUES (?, 'pending', NULL, ?, ?, ?, ?, ?, ?, ?)
           ON CONFLICT (org_id) DO UPDATE SET status = 'pending', note = NULL, id_number = excluded.id_number,
             agreement_version = excluded.agreement_version, images = excluded.images,
             open_time = COALESCE(excluded.open_time, open_time), close_time = COALESCE(excluded.close_time, close_time),
             applied_by = excluded.applied_by, applied_at = excluded.applied_at`,
        ).run(
          caller.orgId,
          idNumber,
          agreement?.version ?? null,
          JSON.stringify(photos),
          typeof open === 'string' ? open : null,
          typeof close === 'string' ? close : null,
          caller.userId,
          new Date(ctx.services.now()).toISOString(),
        );
        if (images !== undefined) setStorefrontImages(db, caller.orgId, photos);
        return ok({ status: 'pending' });
      },
    },
    {
      method: 'POST',
      path: '/kiosk/parcel-center/deactivate',
      access: 'user',
      summary: 'Stop being a parcel centre (the owner only).',
      answers: { 200: '{ status "none" }', 403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_PARCELS}` },
      handle(ctx) {
        const caller = kioskCaller(ctx);
        if (caller.role !== 'kiosk_owner') throw Problem.forbidden(OWNER_ONLY_PARCELS);
        ctx.services.db
          .prepare("UPDATE kiosk_parcel_centres SET status = 'none' WHERE org_id = ?")
          .run(caller.orgId);
        return ok({ status: 'none' });
      },
    },
    {
      method: 'GET',
      path: '/kiosk/parcels/inbound',
      access: 'user',
      summary: 'Parcels waiting at the counter for their recipient.',
      answers: {
        200: 'list of { id, trackingCode, receiverName, receiverPhone, weight, status }',
        403: `${NOT_A_COUNTER}, or ${NOT_A_PARCEL_CENTRE}`,
      },
      handle(ctx) {
        const caller = approved(ctx);
        const rows = ctx.services.db
          .prepare(
            "SELECT * FROM parcels WHERE dest_kiosk_id = ? AND status = 'at_kiosk' ORDER BY created_at",
          )
          .all(caller.orgId) as InboundRow[];
        return ok(
          rows.map((r) => ({
            id: r.id,
            trackingCode: r.tracking_code,
            receiverName: r.receiver_name,
            receiverPhone: r.receiver_phone,
            weight: r.weight,
            status: r.status,
          })),
        );
      },
    },
    {
      method: 'GET',
      path: '/kiosk/parcels/identity',
      access: 'user',
      summary: 'What a walk-in sender must show: nothing, their ID to look at, or an ID to record.',
      accepts: 'phone',
      answers: { 200: '{ needs, documentLabel? }', 403: NOT_A_PARCEL_CENTRE, 422: 'no phone' },
      handle(ctx) {
        approved(ctx);
        const phone = ctx.query.get('phone') ?? '';
        if (phone === '') throw Problem.validation(["Enter the sender's phone number."]);
        return ok(walkInIdentity(ctx.services.db, phone));
      },
    },
    {
      method: 'POST',
      path: '/kiosk/parcels',
      access: 'user',
      summary:
        "Book a walk-in sender's parcel from this counter; the M-Pesa prompt goes to the sender. Replays with the same Idempotency-Key.",
      accepts: 'as POST /node/parcels; header Idempotency-Key',
      answers: {
        201: '{ id, trackingCode, paymentStatus "pending", payment { mode "stk", phone, amount }, price }',
        403: `${NOT_A_COUNTER}, or ${NOT_A_PARCEL_CENTRE}`,
        409: 'the quote was already booked',
        422: 'a missing, expired or foreign quote, or a missing or bad field',
      },
      handle(ctx) {
        const caller = approved(ctx);
        return created(
          insertBooking(ctx, {
            quoteUserId: caller.userId,
            walkIn: { bookedByUserId: caller.userId, originKioskId: caller.orgId },
          }),
        );
      },
    },
    {
      method: 'GET',
      path: '/kiosk/parcels/:id/receiver-identity',
      access: 'user',
      summary: 'What the person collecting must show.',
      answers: {
        200: '{ needs, documentLabel? }',
        403: NOT_A_PARCEL_CENTRE,
        404: 'not waiting here',
      },
      handle(ctx) {
        const caller = approved(ctx);
        const row = inboundParcel(ctx.services.db, caller.orgId, ctx.params.id);
        return ok(walkInIdentity(ctx.services.db, row.receiver_phone));
      },
    },
    {
      method: 'POST',
      path: '/kiosk/parcels/:id/release',
      access: 'user',
      summary:
        "Hand a parcel to its recipient: the pickup PIN from the recipient's phone, and the ID the check asks for.",
      accepts: 'pin (4 digits), idNumber?, idName?',
      answers: {
        200: '{ id, trackingCode, status "delivered" }',
        403: NOT_A_PARCEL_CENTRE,
        404: 'not waiting here',
        422: 'a wrong PIN or a missing ID',
      },
      handle(ctx) {
        const caller = approved(ctx);
        const { db } = ctx.services;
        const row = inboundParcel(db, caller.orgId, ctx.params.id);
        const body = new BodyReader(ctx.body);
        const pin = body.raw('pin');
        if (row.pickup_pin && pin !== row.pickup_pin) body.fail(WRONG_PICKUP_PIN);
        const need = walkInIdentity(db, row.receiver_phone).needs;
        const idNumber =
          need === 'nothing'
            ? undefined
            : body.text('idNumber', { missing: 'Enter the ID number you checked.', max: 30 });
        const idName =
          need === 'record'
            ? body.text('idName', { missing: 'Enter the name on the ID.', max: 120 })
            : undefined;
        body.done();
        const now = ctx.services.now();
        db.transaction(() => {
          db.prepare(
            `UPDATE parcels SET status = 'delivered', delivered_at = ?, released_at = ?, released_by = ?,
               release_id_number = ?, release_id_name = ? WHERE id = ?`,
          ).run(now, now, caller.userId, idNumber ?? null, idName ?? null, row.id);
          db.prepare(
            'INSERT INTO parcel_handovers (parcel_id, label, area, town, at) VALUES (?, ?, ?, ?, ?)',
          ).run(row.id, `Collected at ${caller.orgName}`, null, null, now);
          parcelDelivered(ctx.services, row.id);
        })();
        return ok({ id: row.id, trackingCode: row.tracking_code, status: 'delivered' });
      },
    },
    {
      method: 'POST',
      path: '/kiosk/parcels/:id/handover',
      access: 'user',
      summary:
        'Ask for a rider to deliver a waiting parcel; answers the PIN the rider gives at collection.',
      answers: {
        200: '{ id, trackingCode, collectionPin }',
        403: NOT_A_PARCEL_CENTRE,
        404: 'not waiting here',
      },
      handle(ctx) {
        const caller = approved(ctx);
        const { db } = ctx.services;
        const row = inboundParcel(db, caller.orgId, ctx.params.id);
        const collectionPin = randomInt(10_000).toString().padStart(4, '0');
        db.prepare(
          "UPDATE parcels SET status = 'awaiting_pickup', awaiting_rider = 1, collection_pin = ? WHERE id = ?",
        ).run(collectionPin, row.id);
        return ok({ id: row.id, trackingCode: row.tracking_code, collectionPin });
      },
    },
  ],
};
