import { parseProductCard, productCardBody } from './product-card';

const card = {
  productId: 'p-1',
  name: 'Unga 2kg',
  price: 180,
  imageUrl: null,
  kioskId: 'k-1',
  kioskName: "Amina's Duka",
  outletCategory: 'kiosk',
};

describe('parseProductCard', () => {
  it('reads a card sent by the counter', () => {
    expect(parseProductCard(JSON.stringify(card))).toEqual(card);
  });

  it('takes a price sent as numeric text', () => {
    expect(parseProductCard(JSON.stringify({ ...card, price: '99.5' }))?.price).toBe(99.5);
  });

  it.each([
    ['not JSON', 'Do you have Unga?'],
    ['a JSON text', '"Unga"'],
    ['a JSON list', '[1,2]'],
    ['null', 'null'],
    ['a card without a name', JSON.stringify({ ...card, name: undefined })],
    ['a price that is not a number', JSON.stringify({ ...card, price: 'cheap' })],
    ['no body at all', undefined],
  ])('shows %s as plain text', (_case, body) => {
    expect(parseProductCard(body)).toBeNull();
  });

  it('round-trips a picked inventory product with the outlet of the conversation', () => {
    const body = productCardBody(
      { id: 'p-9', name: 'Sugar 1kg', price: '165', imageUrl: '/v1/media/p-9.jpg' },
      { id: 'k-1', name: "Amina's Duka", outletCategory: 'kiosk' },
    );
    expect(parseProductCard(body)).toEqual({
      productId: 'p-9',
      name: 'Sugar 1kg',
      price: 165,
      imageUrl: '/v1/media/p-9.jpg',
      kioskId: 'k-1',
      kioskName: "Amina's Duka",
      outletCategory: 'kiosk',
    });
  });
});
