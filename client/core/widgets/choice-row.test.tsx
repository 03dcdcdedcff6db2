import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { ChoiceRow, type ChoiceRowProps } from './choice-row';

type Bucket = 'active' | 'done';

function Row(props: Partial<ChoiceRowProps<Bucket>>) {
  const [value, setValue] = useState<Bucket>('active');
  return (
    <ChoiceRow
      className="chips"
      choiceClassName="chip"
      label="Buckets"
      choices={[
        { value: 'active', label: 'Active', count: 12 },
        { value: 'done', label: 'Done', count: 0 },
      ]}
      value={value}
      onChange={setValue}
      {...props}
    />
  );
}

describe('ChoiceRow', () => {
  it('presses exactly the chosen button and moves the press on a click', async () => {
    render(<Row />);
    const group = screen.getByRole('group', { name: 'Buckets' });
    const pressed = () =>
      within(group)
        .getAllByRole('button')
        .filter((b) => b.getAttribute('aria-pressed') === 'true')
        .map((b) => b.textContent);
    expect(pressed()).toEqual(['Active 12']);
    await userEvent.click(within(group).getByRole('button', { name: 'Done' }));
    expect(pressed()).toEqual(['Done']);
    expect(within(group).getByRole('button', { name: 'Done' })).toHaveClass('chip');
  });

  it.each([
    // A word the name carries, in full; nothing at zero.
    ['text' as const, 'Active 12', 'Active 12'],
    // The red badge, capped, hidden from the name like every other badge.
    ['badge' as const, 'Active 9+', 'Active'],
  ])('shows a count as %s', (countAs, visible, name) => {
    render(<Row countAs={countAs} />);
    const active = screen.getByRole('button', { name });
    expect(active).toHaveTextContent(visible);
    expect(screen.getByRole('button', { name: 'Done' })).toHaveTextContent(/^Done$/);
  });

  it('takes its name from a visible label when told, and shows a lead inside the group', () => {
    render(
      <>
        <span id="doc">Document</span>
        <Row labelledBy="doc" lead={<p>Pick one</p>} />
      </>,
    );
    const group = screen.getByRole('group', { name: 'Document' });
    expect(within(group).getByText('Pick one')).toBeInTheDocument();
  });
});
