import { screen, waitFor } from '@testing-library/react';
import { http, HttpResponse } from 'msw';
import { server, TEST_API_BASE } from '../../test/msw-server';
import { renderWithApp } from '../../test/render-with-app';
import { distanceLabel } from './distance-label';
import { outletLabel, useOutletCategories, type OutletCategory } from './outlet-label';

describe('distanceLabel', () => {
  it.each([
    ['delivered', 12, 'Delivered to you'],
    ['destination', null, 'Available nationwide'],
    ['local', undefined, 'In your area'],
    [null, '', 'In your area'],
    ['local', 0, 'Just here'],
    ['local', 0.99, 'Just here'],
    ['destination', 1, '1 km away'],
    ['local', '2.5', '3 km away'],
    ['local', 14.4, '14 km away'],
  ])('reach %j at %j km reads %s', (reach, km, expected) => {
    expect(distanceLabel(reach, km)).toBe(expected);
  });
});

describe('outletLabel', () => {
  const grocery: OutletCategory = { id: 3, code: 'grocery', name: 'Grocery', icon: '🛒' };

  it.each([
    [{ name: "Amina's Duka", outletCategory: grocery }, {}, "🛒 Amina's Duka · Grocery"],
    [{ name: "Amina's Duka", outletCategory: grocery }, { icon: false }, "Amina's Duka · Grocery"],
    // Outlets that carry only the category's id or code find it in the list.
    [
      { name: 'Mama Mboga', outletCategory: 'grocery' },
      { categories: [grocery] },
      '🛒 Mama Mboga · Grocery',
    ],
    [
      { name: 'Mama Mboga', outletCategory: 3 },
      { categories: [grocery] },
      '🛒 Mama Mboga · Grocery',
    ],
    [
      { name: 'Mama Mboga', outletCategory: 'unknown' },
      { categories: [grocery] },
      '🏪 Mama Mboga · Outlet',
    ],
    [{ name: '', outletCategory: { ...grocery, name: '' } }, {}, '🏪 Outlet · Outlet'],
    [null, {}, '🏪 Outlet · Outlet'],
  ])('%j with %j reads %s', (outlet, options, expected) => {
    expect(outletLabel(outlet, options)).toBe(expected);
  });

  it.each([
    ['a list', [{ id: 1, code: 'pharmacy', name: 'Pharmacy', icon: '💊' }], '1 Pharmacy'],
    ['not a list', { items: [] }, '0 '],
  ])('reads the categories from the API when the answer is %s', async (_case, answer, expected) => {
    server.use(
      http.get(`${TEST_API_BASE}/outlet-categories`, () => HttpResponse.json({ data: answer })),
    );
    function Categories() {
      const categories = useOutletCategories();
      return <p>{`${categories.length} ${categories.map((c) => c.name).join()}`}</p>;
    }
    const { queryClient } = renderWithApp(<Categories />);
    expect(screen.getByText('0')).toBeInTheDocument();
    await waitFor(() =>
      expect(queryClient.getQueryState(['outlet-categories'])?.status).toBe('success'),
    );
    expect(screen.getByText(expected.trim())).toBeInTheDocument();
  });
});
