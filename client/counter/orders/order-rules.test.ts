import { describe, expect, it } from 'vitest';
import {
  benefitText,
  canAccept,
  pinStepOf,
  riderLine,
  settlementLine,
  type CustomerOrder,
} from './order-rules';

const order = (over: Partial<CustomerOrder>): CustomerOrder => ({
  id: 'o',
  status: 'ready',
  deliveryMethod: 'delivery',
  ...over,
});
const rider = { code: 'AG-204', user: { fullName: 'David Kiprop' } };

describe('customer order rules', () => {
  it.each([
    ['a ready delivery without a rider: the customer at the door', order({}), 'complete-delivery'],
    ['once a rider has it: the rider', order({ agent: rider }), 'handover'],
    ['a ready pickup: the customer', order({ deliveryMethod: 'pickup' }), 'complete-pickup'],
    ['not ready: none', order({ status: 'processing' }), null],
  ])('%s', (_name, o, step) => {
    expect(pinStepOf(o)).toBe(step);
  });

  it('says where the rider is', () => {
    expect(riderLine(order({ agent: rider, riderEtaMinutes: 6 }))).toBe(
      'David Kiprop (AG-204) is on the way — about 6 min out.',
    );
    expect(riderLine(order({ agent: { code: 'AG-9' } }))).toBe('Rider (AG-9) is on the way.');
  });

  it.each([
    [null, true],
    ['confirmed', true],
    ['rejected', false],
    ['awaiting_review', false],
  ])('with a prescription %s, accepting is offered: %s', (status, offered) => {
    expect(canAccept(order({ status: 'pending', prescriptionStatus: status }))).toBe(offered);
  });

  it('words the settlement, ending it only while the order is open', () => {
    const settlement = {
      prepaid: true,
      net: 1200,
      goods: 1260,
      commission: 60,
      commissionPercent: 5,
    };
    expect(settlementLine(order({ status: 'processing', settlement }))).toBe(
      'Paid in full · you receive KES 1,200 (your prices in full — the customer paid KES 1,260 with the 5% platform markup KES 60 on top), credited when the order completes',
    );
    expect(
      settlementLine(
        order({ status: 'completed', settlement: { prepaid: true, net: 130, commission: 0 } }),
      ),
    ).toBe('Paid in full · you receive KES 130 for the goods');
    expect(settlementLine(order({ status: 'declined', settlement }))).toBeNull();
  });

  it('joins a reward’s points and product', () => {
    expect(
      benefitText({
        rewardId: 'r',
        benefitPoints: 50,
        benefitProduct: 'Coffee',
        benefitProductQty: 1,
      }),
    ).toBe('50 pts + 1× Coffee');
  });
});
