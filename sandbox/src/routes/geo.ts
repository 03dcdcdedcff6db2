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
  ],
};
