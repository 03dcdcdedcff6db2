import {
  buyerNoticeText,
  checkoutUploads,
  handoverChecks,
  resolveRequirements,
  type BuyerRequirement,
} from './buyer-requirements';
import { idCheckBody, idCheckComplete, type IdRequirement } from './id-check';
import { identityLineCase } from './identity-status-line';

const req = (id: string, over: Partial<BuyerRequirement>): BuyerRequirement => ({
  id,
  name: id,
  badgeLabel: id,
  stage: 'handover',
  requiresUpload: false,
  ...over,
});

const LIST = [
  req('rx', { name: 'Doctor’s Prescription', stage: 'checkout', requiresUpload: true }),
  req('permit', { name: 'Firearm Permit', stage: 'checkout', requiresUpload: true }),
  req('age18', { name: 'Age check', minimumAge: 18 }),
  req('idshow', { name: 'National ID' }),
  // a checkout rule with nothing to attach asks nothing of the buyer
  req('note', { name: 'Note', stage: 'checkout', requiresUpload: false }),
];

describe('buyer requirements', () => {
  it('resolves ids in their order and drops the ones the platform does not list', () => {
    expect(resolveRequirements(LIST, ['age18', 'gone', 'rx']).map((r) => r.id)).toEqual([
      'age18',
      'rx',
    ]);
    expect(resolveRequirements(undefined, ['rx'])).toEqual([]);
    const all = resolveRequirements(
      LIST,
      LIST.map((r) => r.id),
    );
    expect(checkoutUploads(all).map((r) => r.id)).toEqual(['rx', 'permit']);
    expect(handoverChecks(all).map((r) => r.id)).toEqual(['age18', 'idshow']);
  });

  it.each([
    [[], ''],
    [['note'], ''],
    [
      ['age18', 'rx'],
      'You will be asked to attach your doctor’s prescription when you order — it goes to the shop for somebody there to check. You must be 18 or over — whoever hands it to you will check.',
    ],
    [
      ['rx', 'permit', 'idshow'],
      'You will be asked to attach your doctor’s prescription and firearm permit when you order — it goes to the shop for somebody there to check. You will be asked for your national id when it is handed to you.',
    ],
  ])('notice for %j', (ids, text) => {
    expect(buyerNoticeText(resolveRequirements(LIST, ids))).toBe(text);
  });
});

describe('hand-over ID check', () => {
  const check: IdRequirement = { needs: 'check', documentLabel: 'Passport' };
  const record: IdRequirement = { needs: 'record' };
  it.each([
    [null, '12345678', 'JANE', false, {}],
    [{ needs: 'nothing' }, '', '', true, {}],
    [check, ' 123 ', '', false, { idNumber: '123' }],
    // a check accepts 4 characters, unlike the 5 of the user's own identity form
    [check, ' A123 ', '', true, { idNumber: 'A123' }],
    [record, '1234', ' JA ', false, { idNumber: '1234', idName: 'JA' }],
    [record, '1234', ' JANE K ', true, { idNumber: '1234', idName: 'JANE K' }],
    [{ needs: 'unheard_of' }, '12345', 'JANE', false, { idNumber: '12345' }],
  ] as const)('%j with %j / %j', (requirement, idNumber, idName, complete, body) => {
    const value = { idNumber, idName };
    expect(idCheckComplete(requirement, value)).toBe(complete);
    expect(idCheckBody(requirement, value)).toEqual(body);
  });
});

describe('identity status line', () => {
  it.each([
    [{ status: 'verified', counterCheckedAt: '2026-01-01' }, 'verified'],
    [{ status: 'pending', counterCheckedAt: '2026-01-01' }, 'counter'],
    [{ status: 'rejected', counterCheckedAt: '2026-01-01' }, 'counter'],
    [{ status: 'pending' }, 'pending'],
    [{ status: 'rejected' }, 'rejected'],
    [{ status: 'not_submitted' }, 'missing'],
    [{ status: 'something_new' }, 'missing'],
  ])('%j shows the %s line', (state, kind) => {
    expect(identityLineCase(state)).toBe(kind);
  });
});
