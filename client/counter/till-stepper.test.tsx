import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { SaleEngine } from './sale-engine-store';
import type { TillLine } from './till-book';
import { TillStepper } from './till-stepper';

describe('TillStepper', () => {
  it('takes one off and puts one on, and stops "+" at the units in stock', async () => {
    const engine = { add: vi.fn(), remove: vi.fn() };
    const line = { key: 'p-1', name: '' } as TillLine;
    const stepper = (qty: number) => (
      <TillStepper
        line={line}
        qty={qty}
        available={3}
        engine={engine as unknown as SaleEngine}
        className="till-stepper"
        grouped
      />
    );
    const { rerender } = render(stepper(2));
    // A product without a name is still named in the buttons and the group.
    expect(screen.getByRole('group', { name: 'Item' })).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: 'One less Item' }));
    await userEvent.click(screen.getByRole('button', { name: 'One more Item' }));
    expect(engine.remove).toHaveBeenCalledWith('p-1');
    expect(engine.add).toHaveBeenCalledWith('p-1');
    rerender(stepper(3));
    expect(screen.getByLabelText('Quantity')).toHaveTextContent('3');
    expect(screen.getByRole('button', { name: 'One more Item' })).toBeDisabled();
  });
});
