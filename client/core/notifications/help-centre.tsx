import { useState } from 'react';
import { errorMessage } from '../api/api-error';
import { EmptyText } from '../widgets/empty-text';
import { Icon } from '../widgets/icon';
import { SearchBox } from '../widgets/search-box';
import { Sheet } from '../widgets/sheet';
import { Spinner } from '../widgets/spinner';
import { useHelpArticles, type HelpArticle } from './support-api';
import './notifications.css';

function firstLines(body: string, count: number): string {
  return body.split(/\r?\n/).slice(0, count).join('\n');
}

/** Searchable help articles; an article opens in a sheet with its whole text. */
export function HelpCentre() {
  const [search, setSearch] = useState('');
  const [article, setArticle] = useState<HelpArticle | null>(null);
  const docs = useHelpArticles(search.trim());
  const articles = Array.isArray(docs.data) ? docs.data : [];

  return (
    <div className="tw-help">
      <SearchBox value={search} onChange={setSearch} placeholder="Search help…" />
      {docs.isPending ? (
        <Spinner />
      ) : docs.isError && articles.length === 0 ? (
        <p className="tw-error" role="alert">
          {errorMessage(docs.error)}
        </p>
      ) : articles.length === 0 ? (
        <EmptyText>No articles found.</EmptyText>
      ) : (
        <ul className="tw-help-list">
          {articles.map((item) => (
            <li key={item.slug}>
              <button type="button" className="tw-help-card" onClick={() => setArticle(item)}>
                <Icon name="file" decorative />
                <span className="tw-help-text">
                  <span className="tw-help-title">{item.title}</span>
                  <span className="tw-help-excerpt">{firstLines(item.body, 2)}</span>
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
      <Sheet open={article !== null} title={article?.title ?? ''} onClose={() => setArticle(null)}>
        <p className="tw-help-body">{article?.body}</p>
      </Sheet>
    </div>
  );
}
