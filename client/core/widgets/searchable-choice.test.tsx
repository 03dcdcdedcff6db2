import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useState } from 'react';
import { MAX_LISTED, SearchableChoice, matchOptions, type ChoiceOption } from './searchable-choice';

const towns: ChoiceOption[] = [
  { value: 'nbo', label: 'Nairobi CBD' },
  { value: 'nkr', label: 'Nakuru Town' },
  { value: 'ksm', label: 'Kisumu' },
  { value: 'nbw', label: 'Nairobi West' },
];

describe('matchOptions', () => {
  it.each([
    ['', ['Nairobi CBD', 'Nakuru Town', 'Kisumu', 'Nairobi West']],
    ['nairobi', ['Nairobi CBD', 'Nairobi West']],
    ['WEST nai', ['Nairobi West']], // every word, any order, any case
    ['  town  ', ['Nakuru Town']], // blanks around the words do not count
    ['nairobi mombasa', []],
  ])('%j', (search, labels) => {
    expect(matchOptions(towns, search).listed.map((o) => o.label)).toEqual(labels);
  });

  it('lists at most 100 matches and counts the rest', () => {
    const many = Array.from({ length: 250 }, (_, i) => ({ value: `v${i}`, label: `Shop ${i}` }));
    const { listed, more } = matchOptions(many, 'shop');
    expect(listed).toHaveLength(MAX_LISTED);
    expect(more).toBe(150);
    expect(matchOptions(many.slice(0, 100), 'shop').more).toBe(0);
  });
});

function Chooser({ options }: { options: ChoiceOption[] }) {
  const [value, setValue] = useState<string | null>(null);
  return <SearchableChoice options={options} value={value} onChange={setValue} title="Town" />;
}

describe('SearchableChoice', () => {
  it('searches, chooses and shows the chosen label', async () => {
    const user = userEvent.setup();
    render(<Chooser options={towns} />);
    await user.click(screen.getByRole('button', { name: 'Select…' }));
    const sheet = screen.getByRole('dialog', { name: 'Town' });
    await user.type(within(sheet).getByRole('searchbox', { name: 'Search…' }), 'mombasa');
    expect(within(sheet).getByText('No matches')).toBeInTheDocument();
    await user.click(within(sheet).getByRole('button', { name: 'Clear search' }));
    await user.type(within(sheet).getByRole('searchbox'), 'kis');
    await user.click(within(sheet).getByRole('button', { name: 'Kisumu' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Kisumu' })).toBeInTheDocument();
  });

  it('shows the "more" line when the matches do not all fit', async () => {
    const user = userEvent.setup();
    const many = Array.from({ length: 103 }, (_, i) => ({ value: `v${i}`, label: `Shop ${i}` }));
    render(<Chooser options={many} />);
    await user.click(screen.getByRole('button', { name: 'Select…' }));
    expect(screen.getByText('3 more — type to narrow the list')).toBeInTheDocument();
    await user.type(screen.getByRole('searchbox'), '10');
    // Shop 10 and Shop 100 to Shop 102 all fit.
    expect(screen.queryByText(/more — type to narrow the list/)).not.toBeInTheDocument();
  });
});
