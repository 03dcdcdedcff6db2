import { cartChangeText, heldSalesText, type AnnouncedLine } from './till-announcements';

const line = (key: string, qty: number, name = key): AnnouncedLine => ({
  line: { key, name },
  qty,
});

describe('what the till says when the cart changes', () => {
  it.each<[string, AnnouncedLine[], AnnouncedLine[], number, string | null]>([
    ['a first unit', [], [line('Sugar 1kg', 1)], 185, 'Added Sugar 1kg. Total KES 185.'],
    // A multiplier adds several units at once.
    [
      'several units',
      [line('Bread', 1)],
      [line('Bread', 4)],
      260,
      'Added 3 × Bread. Total KES 260.',
    ],
    [
      'one unit off a line that stays',
      [line('Bread', 2), line('Soap', 1)],
      [line('Bread', 1), line('Soap', 1)],
      115,
      'Took off Bread. Total KES 115.',
    ],
    [
      'the last unit of one line of two',
      [line('Bread', 1), line('Soap', 1)],
      [line('Soap', 1)],
      50,
      'Took off Bread. Total KES 50.',
    ],
    ['a line without a name', [], [line('k1', 1, '')], 10, 'Added Item. Total KES 10.'],
    ['a cleared sale', [line('Bread', 2), line('Soap', 1)], [], 0, 'Sale cleared.'],
    // Order or other fields changing is not news.
    ['nothing new', [line('Bread', 2)], [line('Bread', 2)], 130, null],
  ])('%s', (_case, before, after, total, text) => {
    expect(cartChangeText(before, after, total)).toBe(text);
  });

  it('says only the total when several lines change at once', () => {
    expect(cartChangeText([line('A', 1)], [line('A', 2), line('B', 1)], 300)).toBe(
      'Total KES 300.',
    );
  });

  it('speaks of newly held sales only when their number grows', () => {
    expect(heldSalesText(0, 1)).toBe(
      '1 sale rung up offline needs attention: the platform would not accept it.',
    );
    expect(heldSalesText(1, 3)).toBe(
      '3 sales rung up offline need attention: the platform would not accept them.',
    );
    expect(heldSalesText(2, 1)).toBeNull();
  });
});
