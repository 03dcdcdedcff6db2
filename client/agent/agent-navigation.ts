import { createContext, useContext } from 'react';
import type { AgentPlace, AgentTab, GrowMode } from './agent-rules';

export const AGENT_SUB_TITLES = {
  notifications: 'Notifications',
  support: 'Support',
  settings: 'Settings',
  terms: 'Terms & Privacy',
  me: 'Me',
  vehicle: 'My vehicle',
  agreement: 'Agent agreement',
  'my-id': 'My ID',
} as const;

export type AgentSubView = keyof typeof AGENT_SUB_TITLES;

export interface AgentNavigation {
  tab: AgentTab;
  growMode: GrowMode | null;
  openTab: (tab: AgentTab, mode?: GrowMode) => void;
  openSub: (sub: AgentSubView) => void;
  go: (place: AgentPlace) => void;
  back: () => boolean;
}

export const AgentNavigationContext = createContext<AgentNavigation | null>(null);

export function useAgentNavigation(): AgentNavigation {
  const navigation = useContext(AgentNavigationContext);
  if (!navigation) throw new Error('useAgentNavigation needs the agent frame');
  return navigation;
}
