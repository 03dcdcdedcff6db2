import { screen, waitFor, within } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import type { ReactNode } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { server, TEST_API_BASE } from '../test/msw-server';
import { renderWithApp } from '../test/render-with-app';
import { HubDispatch } from './hub-dispatch';
import { HubIncoming } from './hub-incoming';
import { HubNavigationProvider } from './hub-navigation';
import { HubParcels } from './hub-parcels';
import type { HubParcel } from './hub-rules';

// Rendering through the real providers is slow on a busy machine; the waits are for answers.
vi.setConfig({ testTimeout: 20_000 });

const url = (path: string) => `${TEST_API_BASE}${path}`;

function problem(status: number, errors: string[]) {
  return HttpResponse.json(
    { title: 'Unprocessable', status, detail: errors[0], errors },
    { status, headers: { 'Content-Type': 'application/problem+json' } },
  );
}

function renderTab(ui: ReactNode) {
  return renderWithApp(<HubNavigationProvider>{ui}</HubNavigationProvider>);
}

interface Sent {
  path: string;
  body: unknown;
  key: string | null;
}

/** Records every POST under /node and answers it with `answer`. */
function recordPosts(answer: (sent: Sent) => Response) {
  const sent: Sent[] = [];
  server.use(
    http.post(url('/node/*'), async ({ request }) => {
      const entry = {
        path: new URL(request.url).pathname.replace('/v1', ''),
        body: await request.json(),
        key: request.headers.get('Idempotency-Key'),
      };
      sent.push(entry);
      return answer(entry);
    }),
  );
  return sent;
}

const parcel = (code: string, extra: Partial<HubParcel> = {}): HubParcel => ({
  id: `id-${code}`,
  trackingCode: code,
  status: 'at_node',
  destNeighborhood: { name: 'Karen' },
  currentAgent: null,
  receiverName: `Receiver ${code}`,
  weight: '2.0',
  routeId: 'r-karen',
  ...extra,
});

const VEHICLES = [
  { id: 'v-truck', registration: 'KCD 908M', type: 'truck' },
  { id: 'v-van', registration: 'KBZ 412T', type: 'van' },
];

describe('incoming', () => {
  it('takes custody only with a PIN of 4 or more digits, and keeps the sheet on a refusal', async () => {
    server.use(
      http.get(url('/node/incoming'), () =>
        HttpResponse.json({ data: [parcel('TW-INC101', { currentAgent: { code: 'AG-204' } })] }),
      ),
    );
    let refuse = true;
    const sent = recordPosts(() =>
      refuse
        ? problem(422, ['That PIN is not right.'])
        : HttpResponse.json({ data: parcel('TW-INC101') }),
    );
    const { user } = renderTab(<HubIncoming />);
    expect(await screen.findByText('Karen · from AG-204 · At node')).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Accept' }));
    const sheet = await screen.findByRole('dialog', { name: 'Accept TW-INC101' });
    const field = within(sheet).getByLabelText("Courier's drop-off PIN");
    const confirm = within(sheet).getByRole('button', { name: 'Confirm custody' });
    await user.type(field, '4a8b2');
    expect(field).toHaveValue('482');
    expect(confirm).toBeDisabled();
    await user.type(field, '1999');
    expect(field).toHaveValue('482199');

    await user.click(confirm);
    expect(await within(sheet).findByRole('alert')).toHaveTextContent('That PIN is not right.');
    expect(field).toHaveValue('482199');
    refuse = false;
    await user.click(confirm);
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(sent.map((s) => s.body)).toEqual([{ pin: '482199' }, { pin: '482199' }]);
    // The same submission tried again keeps its key.
    expect(sent[0].key).toBeTruthy();
    expect(sent[1].key).toBe(sent[0].key);
    expect(sent[0].path).toBe('/node/incoming/id-TW-INC101/accept');
  });

  it('receives a fleet load only once every parcel is checked, and starts over on another vehicle', async () => {
    server.use(
      http.get(url('/node/incoming'), () => HttpResponse.json({ data: [] })),
      http.get(url('/node/vehicles'), () => HttpResponse.json({ data: VEHICLES })),
      http.get(url('/node/incoming/fleet/:id'), ({ params }) =>
        HttpResponse.json({
          data:
            params.id === 'v-truck'
              ? {
                  expected: [parcel('TW-FLT201'), parcel('TW-FLT202')],
                  route: { name: 'Kasarani–Westlands' },
                }
              : { expected: [], route: null },
        }),
      ),
    );
    const sent = recordPosts(() => HttpResponse.json({ data: { received: 1, flagged: 1 } }));
    const { user } = renderTab(<HubIncoming />);
    expect(await screen.findByText('No agent-carried parcels right now.')).toBeVisible();
    await user.click(screen.getByRole('button', { name: /Receive from fleet/ }));
    const sheet = await screen.findByRole('dialog', { name: 'Receive from fleet' });
    const vehicle = within(sheet).getByLabelText('Fleet vehicle');
    await user.selectOptions(vehicle, 'KCD 908M (truck)');
    expect(
      await within(sheet).findByText('On route Kasarani–Westlands · 2 expected'),
    ).toBeVisible();
    const receive = within(sheet).getByRole('button', { name: 'Receive 2 parcel(s)' });
    expect(within(sheet).getByText('2 not checked')).toBeVisible();
    expect(receive).toBeDisabled();

    await user.click(within(sheet).getByRole('button', { name: 'TW-FLT201: not checked' }));
    await user.click(within(sheet).getByRole('button', { name: 'TW-FLT202: not checked' }));
    await user.click(within(sheet).getByRole('button', { name: 'TW-FLT202: received' }));
    expect(within(sheet).getByRole('button', { name: 'TW-FLT202: missing' })).toBeVisible();
    expect(receive).toBeEnabled();

    // Another vehicle, then back: every tag starts unchecked again.
    await user.selectOptions(vehicle, 'KBZ 412T (van)');
    expect(
      await within(sheet).findByText('No parcels inbound to this node on that vehicle.'),
    ).toBeVisible();
    await user.selectOptions(vehicle, 'KCD 908M (truck)');
    expect(await within(sheet).findByText('2 not checked')).toBeVisible();
    await user.click(within(sheet).getByRole('button', { name: 'TW-FLT201: not checked' }));
    await user.click(within(sheet).getByRole('button', { name: 'TW-FLT202: not checked' }));
    await user.click(within(sheet).getByRole('button', { name: 'TW-FLT202: received' }));
    await user.click(within(sheet).getByRole('button', { name: 'Receive 2 parcel(s)' }));

    const done = await screen.findByRole('dialog', { name: 'Received' });
    expect(within(done).getByText('1 received into the node.')).toBeVisible();
    expect(within(done).getByText('1 flagged for review.')).toBeVisible();
    expect(sent).toHaveLength(1);
    expect(sent[0]).toMatchObject({
      path: '/node/incoming/fleet/v-truck/receive',
      body: {
        items: [
          { parcelId: 'id-TW-FLT201', outcome: 'received' },
          { parcelId: 'id-TW-FLT202', outcome: 'missing' },
        ],
      },
    });
  });
});

describe('at this node', () => {
  it('reads all parcels without a status, holds with only a reason, and says why a release failed', async () => {
    const queries: Array<string | null> = [];
    server.use(
      http.get(url('/node/parcels'), ({ request }) => {
        const status = new URL(request.url).searchParams.get('status');
        queries.push(status);
        const all = [parcel('TW-OUT301'), parcel('TW-HLD501', { status: 'held' })];
        const data = status ? all.filter((p) => p.status === status) : all;
        return HttpResponse.json({ data, meta: { pagination: { total: data.length } } });
      }),
    );
    const sent = recordPosts((s) =>
      s.path.endsWith('resolve-hold')
        ? problem(409, ['This parcel is not on hold.'])
        : HttpResponse.json({ data: parcel('TW-OUT301', { status: 'held' }) }),
    );
    const { user } = renderTab(<HubParcels />);
    const list = await screen.findByRole('list', { name: 'Parcels at this node' });
    expect(queries[0]).toBeNull();

    await user.click(within(list).getByRole('button', { name: 'Release' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('This parcel is not on hold.');
    expect(within(list).getByText('TW-HLD501')).toBeVisible();

    await user.click(within(list).getByRole('button', { name: 'Hold' }));
    const sheet = await screen.findByRole('dialog', { name: 'Hold TW-OUT301' });
    expect(within(sheet).getByLabelText('Reason')).toHaveValue('damaged_package');
    await user.selectOptions(within(sheet).getByLabelText('Reason'), 'security check');
    await user.click(within(sheet).getByRole('button', { name: 'Place hold' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(sent.at(-1)).toMatchObject({
      path: '/node/parcels/id-TW-OUT301/hold',
      body: { reason: 'security_check' },
    });
    expect(sent.at(-1)!.body).not.toHaveProperty('notes');

    await user.click(screen.getByRole('button', { name: 'Held' }));
    await waitFor(() => expect(queries).toContain('held'));
  });
});

describe('fleet dispatch', () => {
  it('loads the chosen parcels of one lane onto a vehicle', async () => {
    server.use(
      http.get(url('/node/routes'), () =>
        HttpResponse.json({
          data: [
            { id: 'r-karen', name: 'Westlands–Karen', destNode: { name: 'Karen Parcel Hub' } },
            { id: 'r-kas', name: 'Westlands–Kasarani', destNode: { name: 'Kasarani Hub' } },
          ],
        }),
      ),
      http.get(url('/node/vehicles'), () => HttpResponse.json({ data: VEHICLES })),
      http.get(url('/node/outbound'), () =>
        HttpResponse.json({
          data: [
            parcel('TW-OUT301'),
            parcel('TW-OUT302'),
            parcel('TW-OUT304', { routeId: 'r-kas' }),
          ],
        }),
      ),
    );
    const sent = recordPosts(() => HttpResponse.json({ data: { dispatched: 2 } }, { status: 201 }));
    const { user } = renderTab(<HubDispatch />);
    expect(await screen.findByText('Pick a route to see the parcels bound for it.')).toBeVisible();
    const button = screen.getByRole('button', { name: 'Load & dispatch' });
    expect(button).toBeDisabled();

    const route = screen.getByLabelText('Route (from this node)');
    await screen.findByRole('option', { name: 'KBZ 412T (van)' });
    await screen.findByRole('option', { name: 'Westlands–Karen → Karen Parcel Hub' });
    await user.selectOptions(route, 'Westlands–Karen → Karen Parcel Hub');
    expect(await screen.findByText('· 1 on other routes hidden')).toBeVisible();
    await user.click(screen.getByRole('checkbox', { name: /TW-OUT301/ }));
    await user.click(screen.getByRole('checkbox', { name: /TW-OUT302/ }));
    await user.selectOptions(screen.getByLabelText('Fleet vehicle'), 'KBZ 412T (van)');
    expect(screen.getByRole('button', { name: 'Load & dispatch 2' })).toBeEnabled();
    // Another route empties the selection; the vehicle stays.
    await user.selectOptions(route, 'Westlands–Kasarani → Kasarani Hub');
    expect(screen.getByRole('button', { name: 'Load & dispatch' })).toBeDisabled();
    await user.selectOptions(route, 'Westlands–Karen → Karen Parcel Hub');
    await user.click(screen.getByRole('checkbox', { name: /TW-OUT301/ }));
    await user.click(screen.getByRole('checkbox', { name: /TW-OUT302/ }));
    await user.click(screen.getByRole('button', { name: 'Load & dispatch 2' }));

    expect(await screen.findByText('Loaded & dispatched!')).toBeVisible();
    expect(screen.getByText('2 parcel(s) are on the way.')).toBeVisible();
    expect(sent[0]).toMatchObject({
      path: '/node/dispatches',
      body: { parcelIds: ['id-TW-OUT301', 'id-TW-OUT302'], routeId: 'r-karen', vehicleId: 'v-van' },
    });
    expect(sent[0].key).toMatch(/^[0-9a-f-]{36}$/);
    await user.click(screen.getByRole('button', { name: 'Done' }));
    expect(screen.getByLabelText('Route (from this node)')).toHaveValue('');
    expect(screen.getByLabelText('Fleet vehicle')).toHaveValue('');
  });
});
