import { screen } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../test/msw-server';
import { renderWithApp } from '../test/render-with-app';
import { AgentGrow } from './agent-grow';
import { AgentNavigationContext, type AgentNavigation } from './agent-navigation';

vi.setConfig({ testTimeout: 30_000 });

const navigation: AgentNavigation = {
  tab: 'grow',
  growMode: 'retailers',
  openTab: () => {},
  openSub: () => {},
  go: () => {},
  back: () => false,
};

afterEach(() => {
  delete (navigator as { geolocation?: Geolocation }).geolocation;
});

function platform() {
  Object.defineProperty(navigator, 'geolocation', {
    configurable: true,
    value: {
      getCurrentPosition: (answer: PositionCallback) =>
        answer({ coords: { latitude: -1.29, longitude: 36.78 } } as GeolocationPosition),
    },
  });
  const onboarded: unknown[] = [];
  const empty = { data: [], meta: { pagination: { total: 0 } } };
  server.use(
    http.get(`${TEST_API_BASE}/agent/onboardings`, () => HttpResponse.json(empty)),
    http.get(`${TEST_API_BASE}/agent/polls`, () => HttpResponse.json({ data: [] })),
    http.get(`${TEST_API_BASE}/outlet-categories`, () =>
      HttpResponse.json({ data: [{ id: 3, name: 'Duka', icon: '🏪' }] }),
    ),
    http.get(`${TEST_API_BASE}/geo/neighborhoods`, () =>
      HttpResponse.json({ data: [{ id: 'kilimani', label: 'Kilimani, Nairobi' }] }),
    ),
    http.get(`${TEST_API_BASE}/geo/countries`, () => HttpResponse.json({ data: [] })),
    http.post(`${TEST_API_BASE}/agent/onboardings`, async ({ request }) => {
      onboarded.push(await request.json());
      return HttpResponse.json({ data: { id: 'o-1' } }, { status: 201 });
    }),
  );
  return onboarded;
}

describe('retailer sign-up', () => {
  it('refuses a badly formed phone and sends both phones in international form', async () => {
    const onboarded = platform();
    const { user } = renderWithApp(
      <AgentNavigationContext.Provider value={navigation}>
        <AgentGrow />
      </AgentNavigationContext.Provider>,
    );
    await user.click(screen.getByRole('button', { name: '+ Onboard a retailer' }));
    await screen.findByText('Location captured — check the PIN on the map below');
    await user.type(screen.getByLabelText('Retailer name'), 'Mama Njeri Shop');
    await user.selectOptions(await screen.findByLabelText('Outlet category'), '3');
    await user.click(screen.getByRole('button', { name: 'Neighbourhood' }));
    await user.click(await screen.findByRole('button', { name: 'Kilimani, Nairobi' }));
    await user.type(screen.getByLabelText('Owner name'), 'Njeri');
    const owner = screen.getByLabelText('Owner phone');
    // Long enough to enable the button, one digit short of a Kenyan number.
    await user.type(owner, '71234567');
    await user.type(screen.getByLabelText('Retailer phone'), '0722 000111');
    const submit = screen.getByRole('button', { name: 'Submit onboarding' });

    await user.click(submit);
    expect(await screen.findByText('Enter a valid phone number')).toBeInTheDocument();
    expect(onboarded).toEqual([]);

    await user.type(owner, '8');
    await user.click(submit);
    expect(await screen.findByText('Submitted!')).toBeInTheDocument();
    expect(onboarded[0]).toMatchObject({
      ownerPhone: '+254712345678',
      kioskPhone: '+254722000111',
    });
  });
});
