import { act, render, renderHook, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { BackActionProvider, BackActionStack } from '../startup/back-actions';
import { Screen } from './screen';
import { setSubScreen, useSubScreenStack } from './sub-screen-stack';

type Entry = { screen: string; id?: string };

describe('setSubScreen', () => {
  const order: Entry = { screen: 'order', id: 'o1' };
  it.each<[string, Entry[], Entry | null, Entry[]]>([
    ['pushes a new entry', [], order, [order]],
    [
      'ignores the entry already on top, compared by value',
      [order],
      { screen: 'order', id: 'o1' },
      [order],
    ],
    [
      'pushes an entry that is only lower down',
      [order, { screen: 'chat' }],
      order,
      [order, { screen: 'chat' }, order],
    ],
    ['empties the stack on none', [order, { screen: 'chat' }], null, []],
  ])('%s', (_, stack, entry, expected) => {
    expect(setSubScreen(stack, entry)).toEqual(expected);
  });
});

describe('useSubScreenStack', () => {
  it('pops one entry at a time and says whether there was one', () => {
    const { result } = renderHook(() => useSubScreenStack<string>());
    act(() => {
      result.current.setSub('orders');
      result.current.setSub('order-1');
    });
    expect(result.current.depth).toBe(2);
    let popped = false;
    act(() => {
      popped = result.current.back();
    });
    expect(popped).toBe(true);
    expect(result.current.sub).toBe('orders');
    act(() => {
      result.current.back();
    });
    act(() => {
      popped = result.current.back();
    });
    expect(popped).toBe(false);
    expect(result.current.sub).toBeNull();
  });

  it("drives the header's back button and title", async () => {
    const user = userEvent.setup();
    const stack = new BackActionStack();
    const ownBack = vi.fn();
    let api: ReturnType<typeof useSubScreenStack<string>> | undefined;
    function View() {
      const subs = useSubScreenStack<string>((entry) =>
        entry === 'wallet' ? 'Wallet' : undefined,
      );
      api = subs;
      return (
        <Screen title="Account" onBack={ownBack}>
          {subs.sub ?? 'home'}
        </Screen>
      );
    }
    render(
      <BackActionProvider stack={stack}>
        <View />
      </BackActionProvider>,
    );
    act(() => api!.setSub('wallet'));
    expect(screen.getByRole('heading', { name: 'Wallet' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Back' }));
    expect(screen.getByRole('heading', { name: 'Account' })).toBeInTheDocument();
    expect(ownBack).not.toHaveBeenCalled();
    await user.click(screen.getByRole('button', { name: 'Back' }));
    expect(ownBack).toHaveBeenCalledTimes(1);
  });
});
