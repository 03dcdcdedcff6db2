import { describe, expect, it } from 'vitest';
import {
  OUTLET_STEPS,
  outletPinCaption,
  outletStatusWord,
  outletTrackButton,
  stepIndex,
  warehousePinCaption,
  warehouseSteps,
  warehouseTrackButton,
} from './order-rules';

describe('order cards', () => {
  it('puts a delivered warehouse order on the last step of either bar', () => {
    for (const pickup of [false, true]) {
      const steps = warehouseSteps(pickup);
      expect(stepIndex(steps, 'delivered')).toBe(steps.length - 1);
    }
    expect(warehouseSteps(true).map(([s]) => s)).toContain('at_kiosk');
    expect(warehouseSteps(false).map(([s]) => s)).not.toContain('at_kiosk');
    expect(stepIndex(OUTLET_STEPS, 'declined')).toBe(-1);
  });

  it.each([
    [{ status: 'pending', feePaymentStatus: 'failed' }, 'not placed'],
    [{ status: 'pending', feePaymentStatus: 'pending' }, 'awaiting payment'],
    [{ status: 'pending', feePaymentStatus: 'paid' }, 'pending'],
    [{ status: 'ready', feePaymentStatus: 'failed' }, 'ready'],
  ])('an outlet order %j reads %s', (order, word) => {
    expect(outletStatusWord(order)).toBe(word);
  });

  const delivery = { deliveryMethod: 'delivery', deliveryPin: '4821' };
  it.each([
    // status, long haul, agent → PIN caption shown, track button
    ['ready', false, true, true, 'live'],
    ['ready', false, false, true, 'where'],
    ['dispatched', false, false, true, 'live'],
    // A long haul never shows the PIN box and is never live.
    ['dispatched', true, true, false, 'where'],
    ['processing', false, false, false, 'where'],
    ['pending', false, false, false, null],
    ['completed', false, true, false, null],
  ] as const)(
    'outlet delivery %s (long haul %s, agent %s)',
    (status, longHaul, agent, pin, track) => {
      const order = { ...delivery, status, longHaul, agent: agent ? { code: 'AG-1' } : null };
      expect(outletPinCaption(order) !== null).toBe(pin);
      expect(outletTrackButton(order)).toBe(track);
    },
  );

  it('gives pickup orders the pickup caption and no tracking', () => {
    const order = { status: 'ready', deliveryMethod: 'pickup', deliveryPin: '1111' };
    expect(outletPinCaption(order)).toBe(
      'Pickup PIN — read it out at the counter when you collect',
    );
    expect(outletTrackButton(order)).toBeNull();
  });

  it.each([
    ['placed', null, 'Collection PIN — read it out at the counter when you collect'],
    ['processing', 'where', 'Collection PIN — read it out at the counter when you collect'],
    ['dispatched', 'live', 'Collection PIN — read it out at the counter when you collect'],
    ['delivered', null, null],
  ] as const)('warehouse pickup %s: track %s, caption %s', (status, track, caption) => {
    const order = {
      status,
      deliveryType: 'kiosk_pickup',
      deliveryPin: '0042',
      agent: { code: 'A' },
    };
    expect(warehouseTrackButton(order)).toBe(track);
    expect(warehousePinCaption(order)).toBe(caption);
  });
});
