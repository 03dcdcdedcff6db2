import { act, fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { GpsMapPicker } from './gps-map-picker';
import type { LatLng } from './map-geometry';

const NAIROBI = { lat: -1.286389, lng: 36.817223 };
const MOMBASA = { lat: -4.0435, lng: 39.6682 };
const FIX = { lat: -1.3, lng: 36.8 };
const KISUMU = { lat: -0.0917, lng: 34.768 };

type Answer = (position: GeolocationPosition) => void;
type Refuse = (error: GeolocationPositionError) => void;

/** A device position service whose answers the test gives by hand. */
function fakeGeolocation() {
  const pending: { answer: Answer; refuse: Refuse }[] = [];
  const options: (PositionOptions | undefined)[] = [];
  const geolocation = {
    getCurrentPosition: (answer: Answer, refuse: Refuse, given?: PositionOptions) => {
      pending.push({ answer, refuse });
      options.push(given);
    },
  };
  Object.defineProperty(navigator, 'geolocation', { configurable: true, value: geolocation });
  return {
    options,
    async fix(point: LatLng) {
      await act(async () =>
        pending.shift()?.answer({
          coords: { latitude: point.lat, longitude: point.lng },
        } as GeolocationPosition),
      );
    },
    async fail() {
      await act(async () => pending.shift()?.refuse({ code: 1 } as GeolocationPositionError));
    },
  };
}

function Harness({ centre, start = null }: { centre: LatLng; start?: LatLng | null }) {
  const [pin, setPin] = useState<LatLng | null>(start);
  return (
    <>
      <GpsMapPicker pin={pin} onChange={setPin} centre={centre} />
      <span data-testid="pin">{pin ? `${pin.lat},${pin.lng}` : 'none'}</span>
      <button type="button" onClick={() => setPin(KISUMU)}>
        Set from outside
      </button>
    </>
  );
}

const pinShown = () => screen.getByTestId('pin').textContent;

afterEach(() => {
  delete (navigator as { geolocation?: Geolocation }).geolocation;
});

describe('GPS-aware map picker', () => {
  it('drops the pin on the area without GPS, and follows the area until the user moves it', () => {
    delete (navigator as { geolocation?: Geolocation }).geolocation;
    const { rerender } = render(<Harness centre={NAIROBI} />);
    expect(pinShown()).toBe('-1.286389,36.817223');
    expect(screen.getByRole('status')).toHaveTextContent(
      'GPS unavailable — PIN dropped on your area',
    );

    rerender(<Harness centre={MOMBASA} />);
    expect(pinShown()).toBe('-4.0435,39.6682');

    fireEvent.click(screen.getByRole('button', { name: 'Set from outside' }));
    rerender(<Harness centre={NAIROBI} />);
    expect(pinShown()).toBe('-0.0917,34.768');
    expect(screen.getByRole('status')).toHaveTextContent('Check the PIN below');
  });

  it('takes a first fix with high accuracy and a 10 s time-out', async () => {
    const gps = fakeGeolocation();
    render(<Harness centre={NAIROBI} />);
    expect(screen.getByRole('status')).toHaveTextContent('Getting your GPS fix…');
    expect(gps.options[0]).toMatchObject({ enableHighAccuracy: true, timeout: 10_000 });
    await gps.fix(FIX);
    expect(pinShown()).toBe('-1.3,36.8');
    expect(screen.getByRole('status')).toHaveTextContent('PIN dropped at your GPS location');
    expect(screen.queryByRole('button', { name: 'Use my GPS' })).not.toBeInTheDocument();
  });

  it('keeps a pin the user placed before a late fix, but "Use my GPS" always takes the fix', async () => {
    const gps = fakeGeolocation();
    render(<Harness centre={NAIROBI} />);
    fireEvent.click(screen.getByRole('button', { name: 'Set from outside' }));
    await gps.fix(FIX);
    expect(pinShown()).toBe('-0.0917,34.768');

    fireEvent.click(screen.getByRole('button', { name: 'Use my GPS' }));
    await gps.fix(FIX);
    expect(pinShown()).toBe('-1.3,36.8');
  });

  it('falls back to the area when the first fix fails', async () => {
    const gps = fakeGeolocation();
    render(<Harness centre={NAIROBI} />);
    await gps.fail();
    expect(pinShown()).toBe('-1.286389,36.817223');
    expect(screen.getByRole('button', { name: 'Use my GPS' })).toBeInTheDocument();
  });

  it('asks for no fix when it starts with a pin', () => {
    const gps = fakeGeolocation();
    render(<Harness centre={NAIROBI} start={MOMBASA} />);
    expect(gps.options).toHaveLength(0);
    expect(screen.getByRole('status')).toHaveTextContent('Check the PIN below');
  });
});
