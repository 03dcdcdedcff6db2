import { useQuery } from '@tanstack/react-query';
import { useApiClient } from '../../core/api/api-context';
import { openChatKeys } from '../../core/chat/chat-keys';
import { useSession } from '../../core/session/session-context';
import { chatKeys } from './chat-api';

/** My ring and published keys, loaded once while the chat views are used. */
export function useChatKeys() {
  const api = useApiClient();
  const userId = useSession().profile?.id ?? '';
  const query = useQuery({
    queryKey: chatKeys.keys(userId),
    queryFn: () => openChatKeys(api, userId),
    enabled: userId !== '',
    staleTime: Infinity,
    gcTime: Infinity,
    retry: 1,
  });
  return { userId, keys: query.data, loading: query.isPending, error: query.error };
}
