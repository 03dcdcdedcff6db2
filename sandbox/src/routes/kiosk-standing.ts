import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { ok, type Area, type RouteContext } from '../http/router';
import { BodyReader } from '../http/validate';
import { NOT_A_COUNTER, kioskCaller, round2, type KioskCaller } from './kiosk-access';
import { moveWallet } from './outlet-access';

export const OWNER_ONLY_TERMS = 'Only the outlet owner can accept these terms.';
export const TOKEN_USED = 'That token has already been redeemed.';
export const TOKEN_UNKNOWN = 'We do not recognise that token code.';
const DAY = 86_400_000;
const LICENSE_STATUSES = ['pending', 'verified', 'rejected', 'expired', 'revoked'] as const;
const VISIT_RESPONSES = new Set(['confirmed', 'did_not_visit', 'wrong_retailer', 'other']);

function owner(ctx: RouteContext): KioskCaller {
  const caller = kioskCaller(ctx);
  if (caller.role !== 'kiosk_owner') throw Problem.forbidden(OWNER_ONLY_TERMS);
  return caller;
}

function isoNow(ctx: RouteContext): string {
  return new Date(ctx.services.now()).toISOString();
}

interface LicenseRow {
  id: string;
  license_type_id: string | null;
  status: string;
  license_number: string;
  holder_name: string;
  issuing_office: string | null;
  valid_from: string | null;
  valid_to: string | null;
  verification_method: string | null;
  rejection_reason: string | null;
  images: string;
}

/**
 * Records the owner's acceptance of a terms version, which must be the one published last, so an
 * owner who read an older text reads the new one first.
 */
function acceptCurrent(
  ctx: RouteContext,
  caller: KioskCaller,
  terms: { versions: string; acceptances: string; stale: string },
) {
  const { db } = ctx.services;
  const body = new BodyReader(ctx.body);
  const version = body.text('version', { missing: 'Say which version you accept.' });
  body.done();
  const latest = db
    .prepare(`SELECT version FROM ${terms.versions} ORDER BY published_at DESC LIMIT 1`)
    .get() as { version: string } | undefined;
  if (!latest || latest.version !== version) throw Problem.validation([terms.stale]);
  const at = isoNow(ctx);
  db.prepare(
    `INSERT INTO ${terms.acceptances} (org_id, version, accepted_by, accepted_at)
     VALUES (?, ?, ?, ?) ON CONFLICT (org_id, version) DO NOTHING`,
  ).run(caller.orgId, version, caller.userId, at);
  return { version, accepted: true, acceptedAt: at };
}

function licenseView(row: LicenseRow, now: number) {
  const validTo = row.valid_to ? Date.parse(`${row.valid_to.slice(0, 10)}T00:00:00Z`) : NaN;
  const today = Date.parse(`${new Date(now).toISOString().slice(0, 10)}T00:00:00Z`);
  return {
    id: row.id,
    licenseTypeId: row.license_type_id,
    status: row.status,
    licenseNumber: row.license_number,
    holderName: row.holder_name,
    issuingOffice: row.issuing_office,
    validFrom: row.valid_from,
    validTo: row.valid_to,
    daysToExpiry: Number.isNaN(validTo) ? null : Math.round((validTo - today) / DAY),
    verificationMethod: row.verification_method,
    rejectionReason: row.rejection_reason,
    images: JSON.parse(row.images) as string[],
  };
}

/** The checklist, other documents and obligations of GET /kiosk/compliance. */
export function complianceDetails(db: Db, orgId: string, now: number) {
  const licenses = (
    db
      .prepare('SELECT * FROM kiosk_licenses WHERE org_id = ? ORDER BY created_at DESC, id')
      .all(orgId) as LicenseRow[]
  ).map((row) => licenseView(row, now));
  const entries = db
    .prepare(
      `SELECT c.requirement, c.note, t.* FROM kiosk_license_checklist c
       JOIN license_types t ON t.id = c.license_type_id WHERE c.org_id = ? ORDER BY c.position`,
    )
    .all(orgId) as Array<{
    requirement: string;
    note: string | null;
    id: string;
    name: string;
    issuing_authority: string;
    legal_basis: string | null;
    description: string | null;
    has_expiry: number;
    scope: string;
  }>;
  const listed = new Set(entries.map((e) => e.id));
  const checklist = entries.map((e) => {
    const license = licenses.find((l) => l.licenseTypeId === e.id) ?? null;
    return {
      licenseType: {
        id: e.id,
        name: e.name,
        issuingAuthority: e.issuing_authority,
        legalBasis: e.legal_basis,
        description: e.description,
        hasExpiry: e.has_expiry === 1,
        scope: e.scope,
      },
      license,
      satisfied: license?.status === 'verified',
      requirement: e.requirement,
      note: e.note,
    };
  });
  const sla = db
    .prepare('SELECT * FROM compliance_sla_versions ORDER BY published_at DESC LIMIT 1')
    .get() as { version: string; title: string; summary: string; sections: string } | undefined;
  const accepted = db
    .prepare(
      `SELECT a.version, a.accepted_at FROM kiosk_sla_acceptances a
       JOIN compliance_sla_versions v ON v.version = a.version
       WHERE a.org_id = ? ORDER BY v.published_at DESC`,
    )
    .all(orgId) as Array<{ version: string; accepted_at: string }>;
  const current = sla ? accepted.find((a) => a.version === sla.version) : undefined;
  return {
    checklist,
    otherDocuments: licenses.filter((l) => !l.licenseTypeId || !listed.has(l.licenseTypeId)),
    sla: sla
      ? {
          title: sla.title,
          summary: sla.summary,
          sections: JSON.parse(sla.sections) as unknown[],
          version: sla.version,
          accepted: current !== undefined,
          acceptedAt: current?.accepted_at ?? null,
          acceptedVersion: current ? null : (accepted[0]?.version ?? null),
        }
      : null,
  };
}

function readLicense(ctx: RouteContext, partial: boolean) {
  const body = new BodyReader(ctx.body);
  const number = body.text('licenseNumber', { missing: 'Enter the licence number.', max: 80 });
  const holder = body.text('holderName', { missing: 'Enter the name on the licence.', max: 120 });
  const office = body.optionalText('issuingOffice', 120, 'The office name is too long.');
  const date = (name: string) => {
    const value = body.raw(name);
    if (value === undefined || value === null || value === '') return null;
    if (typeof value !== 'string' || !/^\d{4}-\d{2}-\d{2}$/.test(value)) {
      body.fail(`${name} must be a date (YYYY-MM-DD).`);
      return null;
    }
    return value;
  };
  const validFrom = date('validFrom');
  const validTo = date('validTo');
  const images = body.raw('images');
  if (
    !Array.isArray(images) ||
    images.length === 0 ||
    images.length > 6 ||
    !images.every((i) => typeof i === 'string' && i.length < 500)
  ) {
    body.fail('Add one to six photos of the document.');
  }
  const typeId = partial ? null : body.raw('licenseTypeId');
  if (!partial && (typeof typeId !== 'string' || typeId === '')) body.fail('Choose the licence.');
  body.done();
  return {
    typeId: typeId as string | null,
    number,
    holder,
    office: office ?? null,
    validFrom,
    validTo,
    images: images as string[],
  };
}

const visitSelect = `SELECT v.id, v.started_at, v.agent_code, c.name AS campaign_name,
  c.manufacturer_name, u.full_name AS agent_name FROM campaign_visits v
  JOIN campaigns c ON c.id = v.campaign_id LEFT JOIN users u ON u.id = v.agent_user_id`;

function distanceKm(a: { lat: number; lng: number }, b: { lat: number; lng: number }): number {
  const rad = Math.PI / 180;
  const dLat = (b.lat - a.lat) * rad;
  const dLng = (b.lng - a.lng) * rad;
  const h =
    Math.sin(dLat / 2) ** 2 +
    Math.cos(a.lat * rad) * Math.cos(b.lat * rad) * Math.sin(dLng / 2) ** 2;
  return 6371 * 2 * Math.asin(Math.sqrt(h));
}

export const kioskStandingArea: Area = {
  name: 'kiosk-standing',
  routes: [
    {
      method: 'POST',
      path: '/kiosk/agreement/accept',
      access: 'user',
      summary:
        'Accept the current retailer agreement (the owner only); the till and listings open.',
      accepts: 'version (the version shown)',
      answers: {
        200: '{ version, accepted, acceptedAt }',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_TERMS}`,
        422: 'no version, or not the current one',
      },
      handle(ctx) {
        const caller = owner(ctx);
        return ok(
          acceptCurrent(ctx, caller, {
            versions: 'retailer_agreement_versions',
            acceptances: 'kiosk_agreement_acceptances',
            stale: 'A newer version of the agreement is out — read it again first.',
          }),
        );
      },
    },
    {
      method: 'POST',
      path: '/kiosk/compliance/sla/accept',
      access: 'user',
      summary: 'Accept the obligations for controlled goods (the owner only).',
      accepts: 'version',
      answers: {
        200: '{ version, accepted, acceptedAt }',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_TERMS}`,
        422: 'not the current version',
      },
      handle(ctx) {
        const caller = owner(ctx);
        return ok(
          acceptCurrent(ctx, caller, {
            versions: 'compliance_sla_versions',
            acceptances: 'kiosk_sla_acceptances',
            stale: 'A newer version of the obligations is out — read it again first.',
          }),
        );
      },
    },
    {
      method: 'POST',
      path: '/kiosk/compliance/licenses',
      access: 'user',
      summary: 'Send a licence for checking with the office that issued it; it waits as "pending".',
      accepts:
        'licenseTypeId, licenseNumber, holderName, issuingOffice?, validFrom?, validTo? (YYYY-MM-DD), images (1–6 picture addresses)',
      answers: {
        200: 'the licence',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_TERMS}`,
        422: 'a missing number, name or photo, a bad date, an unknown licence, or a missing expiry',
      },
      handle(ctx) {
        const caller = owner(ctx);
        const { db } = ctx.services;
        const input = readLicense(ctx, false);
        const type = db
          .prepare('SELECT has_expiry FROM license_types WHERE id = ?')
          .get(input.typeId) as { has_expiry: number } | undefined;
        if (!type) throw Problem.validation(['That is not a licence we know.']);
        if (type.has_expiry === 1 && !input.validTo)
          throw Problem.validation(['Enter the expiry date.']);
        const id = `lic-${randomUUID()}`;
        db.prepare(
          `INSERT INTO kiosk_licenses (id, org_id, license_type_id, status, license_number, holder_name,
             issuing_office, valid_from, valid_to, images, created_at)
           VALUES (?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?)`,
        ).run(
          id,
          caller.orgId,
          input.typeId,
          input.number,
          input.holder,
          input.office,
          input.validFrom,
          input.validTo,
          JSON.stringify(input.images),
          isoNow(ctx),
        );
        const row = db.prepare('SELECT * FROM kiosk_licenses WHERE id = ?').get(id) as LicenseRow;
        return ok(licenseView(row, ctx.services.now()));
      },
    },
    {
      method: 'PATCH',
      path: '/kiosk/compliance/licenses/:id',
      access: 'user',
      summary: 'Correct a licence that is neither verified nor revoked; it goes back for checking.',
      accepts: 'licenseNumber, holderName, issuingOffice?, validFrom?, validTo?, images',
      answers: {
        200: 'the licence',
        403: `${NOT_A_COUNTER}, or ${OWNER_ONLY_TERMS}`,
        404: 'no such licence on this counter',
        409: 'the licence is verified or revoked',
        422: 'a missing number, name or photo, or a bad date',
      },
      handle(ctx) {
        const caller = owner(ctx);
        const { db } = ctx.services;
        const row = db
          .prepare('SELECT * FROM kiosk_licenses WHERE id = ? AND org_id = ?')
          .get(ctx.params.id, caller.orgId) as LicenseRow | undefined;
        if (!row) throw Problem.notFound('There is no such licence on your outlet.');
        if (row.status === 'verified' || row.status === 'revoked') {
          throw Problem.conflict('This licence can no longer be corrected — upload a new one.');
        }
        const input = readLicense(ctx, true);
        db.prepare(
          `UPDATE kiosk_licenses SET status = 'pending', license_number = ?, holder_name = ?,
             issuing_office = ?, valid_from = ?, valid_to = ?, images = ?, rejection_reason = NULL
           WHERE id = ?`,
        ).run(
          input.number,
          input.holder,
          input.office,
          input.validFrom,
          input.validTo,
          JSON.stringify(input.images),
          row.id,
        );
        const after = db
          .prepare('SELECT * FROM kiosk_licenses WHERE id = ?')
          .get(row.id) as LicenseRow;
        return ok(licenseView(after, ctx.services.now()));
      },
    },
    {
      method: 'POST',
      path: '/kiosk/tokens/redeem',
      access: 'user',
      summary:
        "Redeem a promo batch's token: the batch joins the counter's stock and the cashback goes to its wallet. Send an Idempotency-Key; a replay answers the first redemption.",
      accepts: 'code (letters, digits and hyphens; any case)',
      answers: {
        200: '{ kioskAmount, inventoryBatch { id, product { name }, campaign { name }, unitsTotal, pointsPool } }',
        403: NOT_A_COUNTER,
        404: TOKEN_UNKNOWN,
        409: TOKEN_USED,
        422: 'no code',
      },
      handle(ctx) {
        const caller = kioskCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const code = body.text('code', { missing: 'Enter the token code.', max: 40 }).toUpperCase();
        body.done();
        const token = db
          .prepare(
            `SELECT t.*, p.name AS product_name, c.name AS campaign_name FROM promo_tokens t
             JOIN campaign_products p ON p.id = t.campaign_product_id
             JOIN campaigns c ON c.id = p.campaign_id WHERE t.code = ?`,
          )
          .get(code) as
          | {
              code: string;
              campaign_product_id: string;
              units: number;
              points_pool: number;
              cashback: number;
              redeemed_by: string | null;
              product_name: string;
              campaign_name: string;
            }
          | undefined;
        if (!token) throw Problem.notFound(TOKEN_UNKNOWN);
        if (token.redeemed_by) throw Problem.conflict(TOKEN_USED);
        const batchId = `batch-${randomUUID()}`;
        const at = isoNow(ctx);
        db.transaction(() => {
          db.prepare('UPDATE promo_tokens SET redeemed_by = ?, redeemed_at = ? WHERE code = ?').run(
            caller.orgId,
            at,
            code,
          );
          db.prepare(
            `INSERT INTO kiosk_promo_batches (id, org_id, campaign_product_id, units_total, units_remaining, activated_at)
             VALUES (?, ?, ?, ?, ?, ?)`,
          ).run(batchId, caller.orgId, token.campaign_product_id, token.units, token.units, at);
          if (token.cashback > 0) {
            moveWallet(ctx.services, {
              ownerId: caller.orgId,
              type: 'promo_cashback',
              direction: 'credit',
              amount: token.cashback,
            });
          }
        })();
        return ok({
          kioskAmount: round2(token.cashback),
          inventoryBatch: {
            id: batchId,
            product: { name: token.product_name },
            campaign: { name: token.campaign_name },
            unitsTotal: token.units,
            pointsPool: token.points_pool,
          },
        });
      },
    },
    {
      method: 'GET',
      path: '/kiosk/wholesalers/nearby',
      access: 'user',
      summary: 'Wholesalers distributing a campaign product, nearest to the counter first.',
      accepts: 'productId, limit? (at most 50, default 15)',
      answers: {
        200: 'list of { id, name, distanceKm, neighborhood { name } | null, contactPhone }',
        403: NOT_A_COUNTER,
        422: 'no productId',
      },
      handle(ctx) {
        const caller = kioskCaller(ctx);
        const { db } = ctx.services;
        const productId = ctx.query.get('productId');
        if (!productId) throw Problem.validation(['Say which product.']);
        const limit = Math.min(50, Math.max(1, Number(ctx.query.get('limit')) || 15));
        const here = db
          .prepare('SELECT lat, lng FROM consumer_outlets WHERE org_id = ?')
          .get(caller.orgId) as { lat: number; lng: number } | undefined;
        const rows = db
          .prepare(
            `SELECT w.*, n.name AS neighborhood_name FROM wholesalers w
             JOIN wholesaler_products p ON p.wholesaler_id = w.id
             LEFT JOIN neighborhoods n ON n.id = w.neighborhood_id WHERE p.campaign_product_id = ?`,
          )
          .all(productId) as Array<{
          id: string;
          name: string;
          contact_phone: string | null;
          lat: number;
          lng: number;
          neighborhood_name: string | null;
        }>;
        const items = rows
          .map((w) => ({
            id: w.id,
            name: w.name,
            distanceKm: here ? Math.round(distanceKm(here, w) * 10) / 10 : null,
            neighborhood: w.neighborhood_name ? { name: w.neighborhood_name } : null,
            contactPhone: w.contact_phone,
          }))
          .sort((a, b) => (a.distanceKm ?? Infinity) - (b.distanceKm ?? Infinity))
          .slice(0, limit);
        return ok(items);
      },
    },
    {
      method: 'GET',
      path: '/kiosk/campaign-visits',
      access: 'user',
      summary:
        "Campaign agents' visits to this counter that wait for its confirmation, newest first.",
      answers: {
        200: 'list of { id, campaign { name, manufacturer { name } }, startedAt, agent { code, user { fullName } } }',
        403: NOT_A_COUNTER,
      },
      handle(ctx) {
        const caller = kioskCaller(ctx);
        const rows = ctx.services.db
          .prepare(
            `${visitSelect} WHERE v.org_id = ? AND v.response IS NULL ORDER BY v.started_at DESC`,
          )
          .all(caller.orgId) as Array<{
          id: string;
          started_at: string;
          agent_code: string;
          campaign_name: string;
          manufacturer_name: string | null;
          agent_name: string | null;
        }>;
        return ok(
          rows.map((r) => ({
            id: r.id,
            campaign: {
              name: r.campaign_name,
              manufacturer: r.manufacturer_name ? { name: r.manufacturer_name } : null,
            },
            startedAt: r.started_at,
            agent: { code: r.agent_code, user: r.agent_name ? { fullName: r.agent_name } : null },
          })),
        );
      },
    },
    {
      method: 'POST',
      path: '/kiosk/campaign-visits/:id/confirm',
      access: 'user',
      summary: "The shop's answer about an agent's visit (anyone on the team); answered once.",
      accepts:
        'response ("confirmed" | "did_not_visit" | "wrong_retailer" | "other"), note? (at most 500)',
      answers: {
        200: '{ id, response }',
        403: NOT_A_COUNTER,
        404: 'no such visit at this counter',
        409: 'already answered',
        422: 'an unknown response',
      },
      handle(ctx) {
        const caller = kioskCaller(ctx);
        const { db } = ctx.services;
        const body = new BodyReader(ctx.body);
        const response = body.raw('response');
        if (typeof response !== 'string' || !VISIT_RESPONSES.has(response)) {
          body.fail('Choose an answer.');
        }
        const note = body.optionalText('note', 500, 'Keep the note under 500 characters.');
        body.done();
        const visit = db
          .prepare('SELECT response FROM campaign_visits WHERE id = ? AND org_id = ?')
          .get(ctx.params.id, caller.orgId) as { response: string | null } | undefined;
        if (!visit) throw Problem.notFound('There is no such visit at your outlet.');
        if (visit.response) throw Problem.conflict('This visit has been answered already.');
        db.prepare(
          'UPDATE campaign_visits SET response = ?, note = ?, answered_at = ? WHERE id = ?',
        ).run(response, note ?? null, isoNow(ctx), ctx.params.id);
        return ok({ id: ctx.params.id, response });
      },
    },
  ],
};

export const kioskStandingControlsArea: Area = {
  name: 'kiosk-standing-controls',
  controls: true,
  routes: [
    {
      method: 'POST',
      path: '/_sandbox/kiosk/licenses/:id/review',
      access: 'public',
      summary: "Review a counter's licence as the platform's team would.",
      accepts: 'status ("verified" | "rejected" | "expired" | "revoked"), reason?, method?',
      answers: { 200: '{ id, status }', 404: 'no such licence', 422: 'an unknown status' },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const status = body.raw('status');
        if (
          typeof status !== 'string' ||
          !(LICENSE_STATUSES as readonly string[]).includes(status)
        ) {
          body.fail('status must be a licence status.');
        }
        const reason = body.optionalText('reason', 300, 'reason is too long.');
        const method = body.optionalText('method', 80, 'method is too long.');
        body.done();
        const done = ctx.services.db
          .prepare(
            'UPDATE kiosk_licenses SET status = ?, rejection_reason = ?, verification_method = COALESCE(?, verification_method) WHERE id = ?',
          )
          .run(status, reason ?? null, method ?? null, ctx.params.id);
        if (done.changes === 0) throw Problem.notFound('There is no such licence.');
        return ok({ id: ctx.params.id, status });
      },
    },
    {
      method: 'POST',
      path: '/_sandbox/campaign-visits',
      access: 'public',
      summary:
        "Start a campaign agent's visit at a counter, as the agent app does; it waits for the shop's answer.",
      accepts: 'orgId, campaignId, agentUserId?, agentCode',
      answers: { 200: '{ id }', 422: 'a missing or unknown counter or campaign' },
      handle(ctx) {
        const body = new BodyReader(ctx.body);
        const orgId = body.text('orgId', { missing: 'orgId is required.' });
        const campaignId = body.text('campaignId', { missing: 'campaignId is required.' });
        const agentCode = body.text('agentCode', { missing: 'agentCode is required.' });
        const agentUserId = body.optionalText('agentUserId', 80, 'agentUserId is too long.');
        body.done();
        const { db } = ctx.services;
        if (
          !db.prepare('SELECT 1 FROM campaigns WHERE id = ?').get(campaignId) ||
          !db.prepare('SELECT 1 FROM organisations WHERE id = ?').get(orgId)
        ) {
          throw Problem.validation(['Unknown counter or campaign.']);
        }
        const id = `visit-${randomUUID()}`;
        db.prepare(
          'INSERT INTO campaign_visits (id, campaign_id, org_id, agent_user_id, agent_code, started_at) VALUES (?, ?, ?, ?, ?, ?)',
        ).run(id, campaignId, orgId, agentUserId ?? null, agentCode, isoNow(ctx));
        return ok({ id });
      },
    },
  ],
};
