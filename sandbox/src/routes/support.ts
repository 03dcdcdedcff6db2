import { ok, type Area } from '../http/router';

interface ArticleRow {
  slug: string;
  title: string;
  body: string;
}

/** LIKE treats % and _ as wildcards; a search for "50%" must find the text "50%". */
function likePattern(text: string): string {
  return `%${text.toLowerCase().replace(/[\\%_]/g, (c) => `\\${c}`)}%`;
}

export const supportArea: Area = {
  name: 'support',
  routes: [
    {
      method: 'GET',
      path: '/support/docs',
      access: 'public',
      summary: 'Help centre articles, in reading order; a search matches titles and bodies.',
      accepts: 'search? (text, case ignored)',
      answers: { 200: 'list of { slug, title, body }' },
      handle(ctx) {
        const search = (ctx.query.get('search') ?? '').trim().slice(0, 100);
        const { db } = ctx.services;
        const rows = search
          ? (db
              .prepare(
                `SELECT slug, title, body FROM help_articles
                 WHERE lower(title) LIKE ? ESCAPE '\\' OR lower(body) LIKE ? ESCAPE '\\'
                 ORDER BY position`,
              )
              .all(likePattern(search), likePattern(search)) as ArticleRow[])
          : (db
              .prepare('SELECT slug, title, body FROM help_articles ORDER BY position')
              .all() as ArticleRow[]);
        return ok(rows.map(({ slug, title, body }) => ({ slug, title, body })));
      },
    },
  ],
};
