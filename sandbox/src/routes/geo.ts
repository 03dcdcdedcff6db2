import { page, type Area } from '../http/router';
import { pageRequest } from '../http/validate';

export const geoArea: Area = {
  name: 'geo',
  routes: [
    {
      method: 'GET',
      path: '/geo/countries',
      access: 'public',
      summary: 'Countries with their dial codes, Kenya first.',
      accepts: 'page?, perPage? (all on one page by default)',
      answers: { 200: 'list of { code, name, phoneCode }' },
      handle(ctx) {
        const countries = ctx.services.db
          .prepare(
            'SELECT code, name, phone_code AS phoneCode FROM countries ORDER BY position, name',
          )
          .all();
        return page(countries, pageRequest(ctx.query, 200));
      },
    },
    {
      method: 'GET',
      path: '/geo/towns',
      access: 'user',
      summary: 'Towns, with the county (region) each lies in: for counters and for stays.',
      accepts: 'page?, perPage? (all on one page by default)',
      answers: { 200: 'list of { id, label, regionId }' },
      handle(ctx) {
        const rows = ctx.services.db
          .prepare(
            `SELECT t.id, t.name || ', ' || r.name AS label, t.region_id AS regionId
             FROM towns t JOIN regions r ON r.id = t.region_id ORDER BY t.position, t.name`,
          )
          .all();
        return page(rows, pageRequest(ctx.query, 500));
      },
    },
  ],
};
