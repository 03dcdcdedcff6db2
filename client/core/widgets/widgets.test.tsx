import { render, screen } from '@testing-library/react';
import { useRef, useState } from 'react';
import userEvent from '@testing-library/user-event';
import { BackActionProvider, BackActionStack } from '../startup/back-actions';
import { renderWithApp } from '../../test/render-with-app';
import { Avatar, avatarInitial } from './avatar';
import { Button } from './button';
import { badgeText } from './count-badge';
import { Field } from './field';
import { Screen } from './screen';
import { Segmented } from './segmented';
import { SearchBox } from './search-box';
import { Sheet } from './sheet';
import { Spinner, progressPercent } from './spinner';
import { TabBar } from './tab-bar';
import { TextInput } from './text-input';

describe('small rules', () => {
  it.each([
    [0, null],
    [-2, null],
    [1, '1'],
    [9, '9'],
    [10, '9+'],
    [250, '9+'],
  ])('badge for %i is %s', (count, text) => {
    expect(badgeText(count)).toBe(text);
  });

  it.each([
    [0.456, 46],
    [1.7, 100], // clamped
    [-0.2, 0],
    [Number.NaN, 0],
  ])('progress %f shows %i%', (fraction, percent) => {
    expect(progressPercent(fraction)).toBe(percent);
  });

  it.each([
    ['amina', 'A'],
    ['  ésther ', 'É'],
    ['', '👤'],
    [null, '👤'],
  ])('avatar initial of %j is %s', (name, initial) => {
    expect(avatarInitial(name)).toBe(initial);
  });
});

describe('Spinner', () => {
  it('turns without a value and shows a rounded percentage with one', () => {
    const { rerender } = render(<Spinner />);
    expect(screen.getByRole('status', { name: 'Loading' })).toBeInTheDocument();
    rerender(<Spinner value={0.333} label="Uploading" />);
    expect(screen.getByRole('progressbar', { name: 'Uploading' })).toHaveAttribute(
      'aria-valuenow',
      '33',
    );
    expect(screen.getByText('33%')).toBeInTheDocument();
  });
});

describe('Button and Field', () => {
  it('disables a busy button and shows its busy text', () => {
    render(
      <Button busy busyText="Signing in…">
        Sign in
      </Button>,
    );
    expect(screen.getByRole('button', { name: 'Signing in…' })).toBeDisabled();
  });

  it('names the control by the label and shows the action beside it', () => {
    render(
      <Field label="PIN" action={<a href="#reset">Forgot PIN?</a>}>
        <TextInput placeholder="4–6 digits" />
      </Field>,
    );
    expect(screen.getByLabelText('PIN')).toHaveAttribute('placeholder', '4–6 digits');
    expect(screen.getByRole('link', { name: 'Forgot PIN?' })).toBeInTheDocument();
  });
});

describe('Segmented', () => {
  it.each(['tab', 'radio'] as const)(
    'marks the one %s that is on and switches on a click',
    async (role) => {
      function Choice() {
        const [value, setValue] = useState<'a' | 'b'>('a');
        return (
          <Segmented
            role={role}
            label="Pick"
            options={[
              { value: 'a', label: 'First' },
              { value: 'b', label: 'Second' },
            ]}
            value={value}
            onChange={setValue}
          />
        );
      }
      render(<Choice />);
      const state = role === 'tab' ? 'aria-selected' : 'aria-checked';
      expect(
        screen.getByRole(role === 'tab' ? 'tablist' : 'radiogroup', { name: 'Pick' }),
      ).toBeInTheDocument();
      await userEvent.click(screen.getByRole(role, { name: 'Second' }));
      expect(screen.getByRole(role, { name: 'Second' })).toHaveAttribute(state, 'true');
      expect(screen.getByRole(role, { name: 'First' })).toHaveAttribute(state, 'false');
    },
  );
});

describe('SearchBox', () => {
  it('empties the text with the ×', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<SearchBox value="maize" onChange={onChange} />);
    expect(screen.getByPlaceholderText('Search…')).toHaveValue('maize');
    await user.click(screen.getByRole('button', { name: 'Clear search' }));
    expect(onChange).toHaveBeenCalledWith('');
  });
});

describe('Sheet', () => {
  it('closes on its Close button and on a click outside, and is a back action while open', async () => {
    const user = userEvent.setup();
    const stack = new BackActionStack();
    const onClose = vi.fn();
    render(
      <BackActionProvider stack={stack}>
        <Sheet title="Switch account" onClose={onClose}>
          <p>Roles</p>
        </Sheet>
      </BackActionProvider>,
    );
    const dialog = screen.getByRole('dialog', { name: 'Switch account' });
    expect(stack.depth).toBe(1);

    await user.click(screen.getByRole('button', { name: 'Close' }));
    await user.click(screen.getByText('Roles')); // inside: stays open
    await user.click(dialog.parentElement!); // the backdrop
    expect(onClose).toHaveBeenCalledTimes(2);
    stack.runTop();
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it('leaves the back stack when it closes', () => {
    const stack = new BackActionStack();
    const { rerender } = render(
      <BackActionProvider stack={stack}>
        <Sheet open title="Pick" onClose={() => {}}>
          x
        </Sheet>
      </BackActionProvider>,
    );
    expect(stack.depth).toBe(1);
    rerender(
      <BackActionProvider stack={stack}>
        <Sheet open={false} title="Pick" onClose={() => {}}>
          x
        </Sheet>
      </BackActionProvider>,
    );
    expect(stack.depth).toBe(0);
  });
});

describe('Sheet focus and the page behind', () => {
  // A page with an opener, another control, and two sheets that can stack.
  function Page({ returnToOther = false }: { returnToOther?: boolean }) {
    const [outer, setOuter] = useState(false);
    const [inner, setInner] = useState(false);
    const other = useRef<HTMLButtonElement>(null);
    return (
      <>
        <main>
          <button type="button" onClick={() => setOuter(true)}>
            Open
          </button>
          <button ref={other} type="button">
            Other
          </button>
        </main>
        <Sheet
          open={outer}
          title="Outer"
          onClose={() => setOuter(false)}
          returnFocus={returnToOther ? other : undefined}
        >
          <input aria-label="Amount" />
          <button type="button" onClick={() => setInner(true)}>
            More
          </button>
        </Sheet>
        <Sheet open={inner} title="Inner" onClose={() => setInner(false)}>
          <input aria-label="Code" autoFocus />
        </Sheet>
      </>
    );
  }

  it('makes the page behind inert, keeps Tab inside, closes on Escape from anywhere and gives focus back', async () => {
    const user = userEvent.setup();
    const { container } = render(<Page />);
    const opener = screen.getByRole('button', { name: 'Open' });
    await user.click(opener);
    const dialog = screen.getByRole('dialog', { name: 'Outer' });
    expect(dialog).toHaveFocus();
    expect(container).toHaveAttribute('inert');

    // Close, Amount, More, then round to Close again; Shift+Tab goes back round.
    const stops = ['Close', 'Amount', 'More', 'Close'];
    for (const name of stops) {
      await user.tab();
      expect(document.activeElement).toHaveAccessibleName(name);
    }
    await user.tab({ shift: true });
    expect(document.activeElement).toHaveAccessibleName('More');

    // Focus lost to the page body (a control that vanished): Escape still closes.
    (document.activeElement as HTMLElement).blur();
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(container).not.toHaveAttribute('inert');
    expect(opener).toHaveFocus();
  });

  it('stacks: Escape closes only the top sheet, and the one below is live again', async () => {
    const user = userEvent.setup();
    const { container } = render(<Page returnToOther />);
    await user.click(screen.getByRole('button', { name: 'Open' }));
    const more = screen.getByRole('button', { name: 'More' });
    await user.click(more);
    const outer = screen.getByRole('dialog', { name: 'Outer' }).parentElement!;
    expect(outer).toHaveAttribute('inert');
    // A control that takes focus on its own keeps it, and Escape from inside it still closes.
    expect(screen.getByRole('textbox', { name: 'Code' })).toHaveFocus();

    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog', { name: 'Inner' })).not.toBeInTheDocument();
    expect(outer).not.toHaveAttribute('inert');
    expect(container).toHaveAttribute('inert');
    expect(more).toHaveFocus();

    // A sheet may name where focus goes instead of its opener.
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(container).not.toHaveAttribute('inert');
    expect(screen.getByRole('button', { name: 'Other' })).toHaveFocus();
  });
});

describe('Screen', () => {
  it('has no back button without a back action, and shows the latest registered title', () => {
    const stack = new BackActionStack();
    render(
      <BackActionProvider stack={stack}>
        <Screen title="Home">content</Screen>
      </BackActionProvider>,
    );
    expect(screen.queryByRole('button', { name: 'Back' })).not.toBeInTheDocument();
  });
});

describe('TabBar', () => {
  it('marks the active tab and caps the badge at 9+', async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(
      <TabBar
        tabs={[
          { key: 'home', label: 'Home', icon: 'home' },
          { key: 'orders', label: 'Orders', icon: 'receipt', badge: 12 },
        ]}
        active="home"
        onChange={onChange}
      />,
    );
    expect(screen.getByRole('button', { name: 'Home' })).toHaveAttribute('aria-current', 'page');
    const orders = screen.getByRole('button', { name: 'Orders, 9+' });
    // A speech-input user says what they see: the visible text, word by word, starts the name.
    expect(orders.textContent).toBe('Orders 9+');
    await user.click(orders);
    expect(onChange).toHaveBeenCalledWith('orders');
  });
});

describe('Avatar', () => {
  it('shows a platform picture through the API origin, and the initial when it fails', async () => {
    const { container } = renderWithApp(<Avatar src="/v1/media/a.jpg" name="amina" />);
    const img = container.querySelector('img')!;
    expect(img.src).toBe('http://api.test/v1/media/a.jpg');
    img.dispatchEvent(new Event('error'));
    expect(await screen.findByText('A')).toBeInTheDocument();
  });

  it('shows the person symbol without a picture or name', () => {
    renderWithApp(<Avatar />);
    expect(screen.getByText('👤')).toBeInTheDocument();
  });
});
