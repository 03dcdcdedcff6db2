import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../api/api-context';
import { cachedGet } from '../api/query';

export interface HelpArticle {
  slug: string;
  title: string;
  body: string;
}

export const supportKeys = {
  all: ['support'] as const,
  docs: (search: string) => ['support', 'docs', search] as const,
};

export function helpArticlesPath(search: string): string {
  return search ? `/support/docs?search=${encodeURIComponent(search)}` : '/support/docs';
}

/** Help articles matching the search text (all of them when it is empty). */
export function useHelpArticles(search: string) {
  const api = useApiClient();
  return useQuery({
    ...cachedGet<HelpArticle[]>(api, supportKeys.docs(search), helpArticlesPath(search)),
    // The last list stays up while the next search runs, instead of a spinner per key press.
    placeholderData: (previous) => previous,
  });
}
