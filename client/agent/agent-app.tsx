import { AgentFrame } from './agent-frame';

/** The field agent app: duty, deliveries and the agent's own record. */
export default function AgentApp() {
  return <AgentFrame />;
}
