import { CommonSubScreen, isCommonSubView } from '../core/settings/common-screens';
import { useCallback, useMemo, useState } from 'react';
import { MyIdScreen } from '../core/identity/my-id-screen';
import { ConsoleFrame, ConsoleLogo } from '../core/settings/console-frame';
import { PhoneFrame } from '../core/startup/phone-frame';
import { EmptyText } from '../core/widgets/empty-text';
import type { IconName } from '../core/widgets/icon';
import { Spinner } from '../core/widgets/spinner';
import { useSubScreenStack } from '../core/widgets/sub-screen-stack';
import { AgentActive } from './agent-active';
import { AgentEarnings } from './agent-earnings';
import { AgentGrow } from './agent-grow';
import { AgentTasks } from './agent-tasks';
import { AgentTeam } from './agent-team';
import { MyVehicle } from './agent-vehicle';
import { useAgentProfile, useCampaignTasks, useSetDuty } from './agent-api';
import { AgentHome } from './agent-home';
import { AgentMe, AgreementScreen } from './agent-me';
import {
  AGENT_SUB_TITLES,
  AgentNavigationContext,
  useAgentNavigation,
  type AgentSubView,
} from './agent-navigation';
import {
  agentPlaceFor,
  agentTabs,
  functionsOf,
  shownTab,
  type AgentPlace,
  type AgentTab,
  type GrowMode,
} from './agent-rules';
import { usePositionReporter } from './position-reporter';
import './agent.css';

const TAB_LOOK: Record<AgentTab, { label: string; icon: IconName }> = {
  home: { label: 'Home', icon: 'home' },
  active: { label: 'Active', icon: 'rider' },
  tasks: { label: 'Tasks', icon: 'clipboard' },
  earnings: { label: 'Earnings', icon: 'money-bag' },
  grow: { label: 'Grow', icon: 'seedling' },
  team: { label: 'Team', icon: 'users' },
};

/** The field agent app: tabs by the agent's functions, and the screens opened over them. */
export function AgentFrame() {
  const profile = useAgentProfile();
  if (!profile.data) {
    return (
      <PhoneFrame>
        <div className="console-frame agent-console">
          {profile.isError ? (
            <EmptyText icon="warning">Your agent profile could not be loaded.</EmptyText>
          ) : (
            <Spinner label="Loading your agent profile" />
          )}
        </div>
      </PhoneFrame>
    );
  }
  return <FrameBody functions={functionsOf(profile.data)} onDuty={profile.data.isOnDuty} />;
}

function FrameBody({ functions, onDuty }: { functions: readonly string[]; onDuty: boolean }) {
  const delivers = functions.includes('delivery');
  const tasks = useCampaignTasks(!functions.includes('sales') && !functions.includes('lead'));
  const tabs = agentTabs(functions, (tasks.data?.data.length ?? 0) > 0);
  const [chosen, setChosen] = useState<AgentTab | null>(null);
  const [growMode, setGrowMode] = useState<GrowMode | null>(null);
  const { sub, setSub, back } = useSubScreenStack<AgentSubView>((s) => AGENT_SUB_TITLES[s]);
  const tab = shownTab(chosen, tabs);
  usePositionReporter(delivers && onDuty);

  const openTab = useCallback(
    (next: AgentTab, mode?: GrowMode) => {
      setSub(null);
      setChosen(next);
      setGrowMode(mode ?? null);
    },
    [setSub],
  );
  const openSub = useCallback((next: AgentSubView) => setSub(next), [setSub]);
  const go = useCallback(
    (place: AgentPlace) => ('sub' in place ? openSub(place.sub) : openTab(place.tab, place.mode)),
    [openSub, openTab],
  );
  const navigation = useMemo(
    () => ({ tab, growMode, openTab, openSub, go, back }),
    [tab, growMode, openTab, openSub, go, back],
  );

  return (
    <AgentNavigationContext.Provider value={navigation}>
      <ConsoleFrame
        className="agent-console"
        sub={
          sub
            ? {
                title: AGENT_SUB_TITLES[sub],
                onBack: back,
                content: <SubScreen sub={sub} functions={functions} />,
              }
            : null
        }
        title={tab === 'home' || tab === 'grow' ? <ConsoleLogo /> : TAB_LOOK[tab].label}
        onMe={() => openSub('me')}
        onBell={() => openSub('notifications')}
        actions={delivers ? <DutyChip onDuty={onDuty} /> : null}
        tabs={tabs.map((key) => ({ key, ...TAB_LOOK[key] }))}
        tab={tab}
        onTab={(next) => openTab(next)}
        tabsLabel="Agent sections"
      >
        <TabContent key={tab} tab={tab} />
      </ConsoleFrame>
    </AgentNavigationContext.Provider>
  );
}

function DutyChip({ onDuty }: { onDuty: boolean }) {
  const duty = useSetDuty();
  return (
    <button
      type="button"
      className={onDuty ? 'agent-duty-chip agent-duty-on' : 'agent-duty-chip'}
      aria-pressed={onDuty}
      disabled={duty.isPending}
      onClick={() => duty.mutate(!onDuty)}
    >
      {onDuty ? 'On duty' : 'Off duty'}
    </button>
  );
}

function TabContent({ tab }: { tab: AgentTab }) {
  switch (tab) {
    case 'home':
      return <AgentHome />;
    case 'active':
      return <AgentActive />;
    case 'tasks':
      return <AgentTasks />;
    case 'earnings':
      return <AgentEarnings />;
    case 'grow':
      return <AgentGrow />;
    case 'team':
      return <AgentTeam />;
  }
}

function SubScreen({ sub, functions }: { sub: AgentSubView; functions: readonly string[] }) {
  const { go, openSub } = useAgentNavigation();
  if (isCommonSubView(sub)) {
    return (
      <CommonSubScreen
        sub={sub}
        openSub={openSub}
        resolveTarget={(notification) => {
          const place = agentPlaceFor(notification, functions);
          return place ? () => go(place) : null;
        }}
      />
    );
  }
  switch (sub) {
    case 'me':
      return <AgentMe />;
    case 'agreement':
      return <AgreementScreen />;
    case 'my-id':
      return <MyIdScreen />;
    case 'vehicle':
      return <MyVehicle />;
  }
}
