import { randomUUID } from 'node:crypto';
import type { Db } from '../db/database';
import { Problem } from '../http/problem';
import { created, ok, type Area, type RouteContext } from '../http/router';
import { BodyReader } from '../http/validate';
import { customerCaller, NOT_A_CUSTOMER, UNKNOWN_AREA, BAD_POSITION } from './consumer-home';

// The customer's saved delivery addresses; the default one is the home address.

export const NO_SUCH_ADDRESS = 'There is no such saved address.';

interface AddressRow {
  id: string;
  label: string;
  address: string;
  neighborhood_id: string | null;
  neighborhood_name: string | null;
  lat: number | null;
  lng: number | null;
  is_default: number;
}

function rows(db: Db, userId: string): AddressRow[] {
  return db
    .prepare(
      `SELECT a.*, n.name AS neighborhood_name FROM consumer_addresses a
       LEFT JOIN neighborhoods n ON n.id = a.neighborhood_id
       WHERE a.user_id = ? ORDER BY a.is_default DESC, a.created_at, a.id`,
    )
    .all(userId) as AddressRow[];
}

function answer(row: AddressRow) {
  return {
    id: row.id,
    label: row.label,
    address: row.address,
    neighborhood: row.neighborhood_id
      ? { id: row.neighborhood_id, name: row.neighborhood_name }
      : null,
    lat: row.lat,
    lng: row.lng,
    isDefault: row.is_default === 1,
  };
}

/** The home address the customer profile reports: the default saved address. */
export function homeOf(db: Db, userId: string) {
  const home = rows(db, userId).find((r) => r.is_default === 1);
  return {
    homeAddress: home?.address ?? null,
    homeNeighborhood: home?.neighborhood_id
      ? { id: home.neighborhood_id, name: home.neighborhood_name }
      : null,
  };
}

interface AddressInput {
  label?: string;
  address?: string;
  neighborhoodId?: string | null;
  lat?: number | null;
  lng?: number | null;
  isDefault?: boolean;
}

function readAddress(ctx: RouteContext, partial: boolean): AddressInput {
  const body = new BodyReader(ctx.body);
  const input: AddressInput = {};
  if (!partial || body.has('label')) {
    input.label = body.text('label', {
      missing: 'Give the address a name.',
      max: 40,
      tooLong: 'The name can have at most 40 characters.',
    });
  }
  if (!partial || body.has('address')) {
    input.address = body.text('address', {
      missing: 'Enter the address or directions.',
      max: 300,
      tooLong: 'The address can have at most 300 characters.',
    });
  }
  if (body.has('neighborhoodId')) {
    const id = body.raw('neighborhoodId');
    if (id === null || id === '') input.neighborhoodId = null;
    else if (
      typeof id !== 'string' ||
      !ctx.services.db.prepare('SELECT 1 FROM neighborhoods WHERE id = ?').get(id)
    ) {
      body.fail(UNKNOWN_AREA);
    } else input.neighborhoodId = id;
  }
  if (body.has('lat') || body.has('lng')) {
    const lat = body.raw('lat');
    const lng = body.raw('lng');
    if (lat === null && lng === null) {
      input.lat = null;
      input.lng = null;
    } else if (
      typeof lat !== 'number' ||
      typeof lng !== 'number' ||
      Math.abs(lat) > 90 ||
      Math.abs(lng) > 180
    ) {
      body.fail(BAD_POSITION);
    } else {
      input.lat = lat;
      input.lng = lng;
    }
  }
  if (body.has('isDefault')) input.isDefault = body.raw('isDefault') === true;
  body.done();
  return input;
}

function makeDefault(db: Db, userId: string, id: string) {
  db.prepare('UPDATE consumer_addresses SET is_default = (id = ?) WHERE user_id = ?').run(
    id,
    userId,
  );
}

function owned(db: Db, userId: string, id: string): AddressRow {
  const row = rows(db, userId).find((r) => r.id === id);
  if (!row) throw Problem.notFound(NO_SUCH_ADDRESS);
  return row;
}

const ADDRESS_SHAPE =
  '{ id, label, address, neighborhood: { id, name } | null, lat, lng, isDefault }';

export const consumerAddressesArea: Area = {
  name: 'consumer-addresses',
  routes: [
    {
      method: 'GET',
      path: '/consumer/addresses',
      access: 'user',
      summary: "The customer's saved addresses, the default (home) one first.",
      answers: { 200: `array of ${ADDRESS_SHAPE}`, 403: NOT_A_CUSTOMER },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        return ok(rows(ctx.services.db, userId).map(answer));
      },
    },
    {
      method: 'POST',
      path: '/consumer/addresses',
      access: 'user',
      summary: 'Save an address; the first one is always the default.',
      accepts: 'label, address, neighborhoodId?, lat?, lng?, isDefault?',
      answers: {
        201: ADDRESS_SHAPE,
        403: NOT_A_CUSTOMER,
        422: 'label or address missing; unknown area; bad position',
      },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const input = readAddress(ctx, false);
        const { db } = ctx.services;
        const id = `addr-${randomUUID()}`;
        db.transaction(() => {
          const first = rows(db, userId).length === 0;
          db.prepare(
            `INSERT INTO consumer_addresses (id, user_id, label, address, neighborhood_id, lat, lng, is_default, created_at)
             VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)`,
          ).run(
            id,
            userId,
            input.label,
            input.address,
            input.neighborhoodId ?? null,
            input.lat ?? null,
            input.lng ?? null,
            ctx.services.now(),
          );
          if (first || input.isDefault) makeDefault(db, userId, id);
        })();
        return created(answer(owned(db, userId, id)));
      },
    },
    {
      method: 'PATCH',
      path: '/consumer/addresses/:id',
      access: 'user',
      summary: 'Change a saved address.',
      accepts: 'label?, address?, neighborhoodId?, lat?, lng?',
      answers: { 200: ADDRESS_SHAPE, 403: NOT_A_CUSTOMER, 404: NO_SUCH_ADDRESS, 422: 'as POST' },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const row = owned(db, userId, ctx.params.id);
        const input = readAddress(ctx, true);
        db.prepare(
          'UPDATE consumer_addresses SET label = ?, address = ?, neighborhood_id = ?, lat = ?, lng = ? WHERE id = ?',
        ).run(
          input.label ?? row.label,
          input.address ?? row.address,
          input.neighborhoodId === undefined ? row.neighborhood_id : input.neighborhoodId,
          input.lat === undefined ? row.lat : input.lat,
          input.lng === undefined ? row.lng : input.lng,
          row.id,
        );
        if (input.isDefault) makeDefault(db, userId, row.id);
        return ok(answer(owned(db, userId, row.id)));
      },
    },
    {
      method: 'DELETE',
      path: '/consumer/addresses/:id',
      access: 'user',
      summary: 'Forget a saved address; when it was the default, the oldest other one takes over.',
      answers: { 204: 'removed', 403: NOT_A_CUSTOMER, 404: NO_SUCH_ADDRESS },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const row = owned(db, userId, ctx.params.id);
        db.transaction(() => {
          db.prepare('DELETE FROM consumer_addresses WHERE id = ?').run(row.id);
          const next = rows(db, userId)[0];
          if (row.is_default === 1 && next) makeDefault(db, userId, next.id);
        })();
        return { status: 204 };
      },
    },
    {
      method: 'POST',
      path: '/consumer/addresses/:id/default',
      access: 'user',
      summary: 'Make a saved address the default (home) one.',
      answers: { 200: ADDRESS_SHAPE, 403: NOT_A_CUSTOMER, 404: NO_SUCH_ADDRESS },
      handle(ctx) {
        const { userId } = customerCaller(ctx);
        const { db } = ctx.services;
        const row = owned(db, userId, ctx.params.id);
        makeDefault(db, userId, row.id);
        return ok(answer(owned(db, userId, row.id)));
      },
    },
  ],
};
