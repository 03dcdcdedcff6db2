import { parseArgs } from 'node:util';
import { personas } from '../seed/personas';
import { actAsDemoDevice, type Call } from './chat-device';

// Plays Mercy's (or Peter's) phone against a running sandbox: delivers what waited for Cynthia's
// key, hands the group key on, and sends an encrypted message sealed on this side.

const USAGE = `Usage: npm run sandbox:chat-as-friend -- [--base http://127.0.0.1:8787/v1] [--as mercy|peter] [--to-cynthia] [message]`;

async function main() {
  const { values, positionals } = parseArgs({
    allowPositionals: true,
    options: {
      base: { type: 'string', default: 'http://127.0.0.1:8787/v1' },
      as: { type: 'string', default: 'mercy' },
      'to-cynthia': { type: 'boolean', default: false },
      help: { type: 'boolean', default: false },
    },
  });
  if (values.help || (values.as !== 'mercy' && values.as !== 'peter')) {
    console.log(USAGE);
    return;
  }
  const who = values.as === 'mercy' ? 'chatFriend' : 'chatGroupMate';
  const persona = personas[who];
  const base = values.base.replace(/\/$/, '');
  const device = { 'X-Device-Id': 'f'.repeat(32), 'X-Device-Platform': 'desktop' };
  const login = await fetch(`${base}/auth/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', ...device },
    body: JSON.stringify({ phone: persona.phone, pin: persona.pin }),
  });
  const token = ((await login.json()) as { data?: { tokens?: { accessToken?: string } } }).data
    ?.tokens?.accessToken;
  if (!token) throw new Error(`could not sign in as ${persona.fullName} (${login.status})`);
  const call: Call = async (method, path, body) => {
    const response = await fetch(`${base}${path}`, {
      method,
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json', ...device },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (response.status === 204) return undefined;
    const json = (await response.json()) as { data?: unknown; detail?: string };
    if (!response.ok) throw new Error(`${method} ${path}: ${json.detail ?? response.status}`);
    return json.data;
  };
  const text = positionals.join(' ') || `Hi from ${persona.fullName.split(' ')[0]} 👋`;
  const report = await actAsDemoDevice(call, who, persona.userId, {
    text,
    to: values['to-cynthia'] ? personas.consumer.userId : undefined,
  });
  console.log(
    `${persona.fullName}: ${report.redelivered} delivered, ${report.rewrapped} group key(s) handed on, ${report.sent} sent`,
  );
}

main().catch((error: unknown) => {
  console.error(error instanceof Error ? error.message : error);
  process.exit(1);
});
