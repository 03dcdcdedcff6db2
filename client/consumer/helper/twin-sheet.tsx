import { useCallback, useEffect, useRef, useState, type TextareaHTMLAttributes } from 'react';
import { useApiClient } from '../../core/api/api-context';
import { errorMessage } from '../../core/api/api-error';
import { formatMoney, toAmount } from '../../core/formats/money';
import { outletCategoryOf, useOutletCategories } from '../../core/formats/outlet-label';
import { Button } from '../../core/widgets/button';
import { Field, useFieldId } from '../../core/widgets/field';
import { Icon } from '../../core/widgets/icon';
import { Sheet } from '../../core/widgets/sheet';
import { TextInput } from '../../core/widgets/text-input';
import { useCart } from '../cart/cart-context';
import { useConsumerNavigation } from '../consumer-navigation';
import {
  firstTurn,
  laterTurn,
  useRenameTwin,
  useTwinHelper,
  type TwinItem,
  type TwinPlan,
} from './twin-api';
import {
  EMPTY_THREAD,
  TURN_FAILED,
  basketTitle,
  budgetLine,
  budgetOf,
  budgetReply,
  cartLineOf,
  deliveryLabel,
  deliveryValue,
  firstMessage,
  firstTurnReady,
  helperIdentity,
  launcherLine,
  nameReady,
  readThread,
  suggestionPlace,
  variantReply,
  writeThread,
  type TwinThread,
} from './twin-rules';
import './twin.css';
import { NumberInput } from '../../core/widgets/number-input';

/** The conversation kept on the device: read at start, written after every change. */
function useThread() {
  const [thread, setThread] = useState<TwinThread>(readThread);
  const update = useCallback((change: (old: TwinThread) => TwinThread) => {
    setThread((old) => {
      const next = change(old);
      writeThread(next);
      return next;
    });
  }, []);
  return [thread, update] as const;
}

/** Home's floating button that opens the shopping helper. */
export function TwinLauncher() {
  const helper = useTwinHelper();
  const { name } = helperIdentity(helper.data);
  const [thread, update] = useThread();
  const [open, setOpen] = useState(false);
  const cart = useCart();
  return (
    <>
      <button
        type="button"
        className={cart.count > 0 ? 'twin-launcher is-raised' : 'twin-launcher'}
        onClick={() => setOpen(true)}
      >
        <span aria-hidden="true">✨</span>
        {/* The label is said in full; the button shows the name and the basket. */}
        <span className="twin-launcher-text">
          <strong>{name}</strong>
          <span className="tw-sr-only"> — your shopping twin, </span>
          <span className="tw-small">{launcherLine(thread.plan)}</span>
        </span>
      </button>
      {open ? <TwinSheet thread={thread} update={update} onClose={() => setOpen(false)} /> : null}
    </>
  );
}

function NamingField() {
  const helper = useTwinHelper();
  const { name } = helperIdentity(helper.data);
  const rename = useRenameTwin();
  const [typed, setTyped] = useState('');
  return (
    <form
      className="twin-naming"
      onSubmit={(e) => {
        e.preventDefault();
        if (nameReady(typed)) rename.mutate(typed.trim(), { onSuccess: () => setTyped('') });
      }}
    >
      <TextInput
        aria-label="Name your helper"
        value={typed}
        maxLength={20}
        placeholder={`Give me a name (now: ${name})`}
        onChange={(e) => setTyped(e.target.value)}
      />
      <Button type="submit" disabled={!nameReady(typed)} busy={rename.isPending} busyText="…">
        Name me
      </Button>
      {rename.isError ? (
        <p className="tw-error" role="alert">
          {errorMessage(rename.error)}
        </p>
      ) : null}
    </form>
  );
}

function TextArea(props: TextareaHTMLAttributes<HTMLTextAreaElement>) {
  return <textarea id={useFieldId()} className="tw-input" {...props} />;
}

function TwinSheet({
  thread,
  update,
  onClose,
}: {
  thread: TwinThread;
  update: (change: (old: TwinThread) => TwinThread) => void;
  onClose: () => void;
}) {
  const api = useApiClient();
  const helper = useTwinHelper();
  const { name, named } = helperIdentity(helper.data);
  const nav = useConsumerNavigation();
  const cart = useCart();
  const [waiting, setWaiting] = useState(false);
  const [renaming, setRenaming] = useState(false);
  const [budget, setBudget] = useState('');
  const [request, setRequest] = useState('');
  const [reply, setReply] = useState('');
  const alive = useRef(true);
  useEffect(
    () => () => {
      alive.current = false;
    },
    [],
  );

  const turn = async (said: string, call: () => Promise<TwinPlan>) => {
    update((old) => ({ ...old, msgs: [...old.msgs, { role: 'user', text: said }] }));
    setWaiting(true);
    try {
      const plan = await call();
      update((old) => ({ msgs: [...old.msgs, { role: 'twin', text: plan.message }], plan }));
    } catch (failure) {
      update((old) => ({
        ...old,
        msgs: [...old.msgs, { role: 'twin', text: errorMessage(failure, TURN_FAILED) }],
      }));
    } finally {
      if (alive.current) setWaiting(false);
    }
  };

  const sendReply = (text: string) => {
    const said = text.trim();
    if (!said || waiting) return;
    const plan = thread.plan;
    // Without a plan (the first turn failed) there is no state to answer to: start afresh.
    void turn(said, () => (plan ? laterTurn(api, said, plan.state) : firstTurn(api, said, null)));
  };

  const addAll = (items: TwinItem[]) => {
    for (const item of items) cart.add(cartLineOf(item), Math.max(1, item.qty));
    update(() => EMPTY_THREAD);
    onClose();
    nav.openTab('cart');
  };

  const started = thread.msgs.length > 0;

  return (
    <Sheet title={`✨ ${name}`} onClose={onClose} className="twin-sheet">
      {!started ? (
        <div className="twin-first">
          {named ? (
            <p>
              {`Hi, I'm ${name} — your shopping helper. Tell me your budget and what you need, and I'll put together a basket (delivery included) from outlets near you. You can then move it to your cart or ask me to change it.`}
            </p>
          ) : (
            <>
              <p>
                Hi, I am your <strong>Twin</strong>, you can give me a name. Tell me your budget and
                what you need, and I'll put together a basket (delivery included) from outlets near
                you.
              </p>
              <NamingField />
            </>
          )}
          <form
            className="twin-first-form"
            onSubmit={(e) => {
              e.preventDefault();
              if (!firstTurnReady(budget, request) || waiting) return;
              const amount = budgetOf(budget);
              const goals = request.trim();
              void turn(firstMessage(amount, goals), () => firstTurn(api, goals, amount));
            }}
          >
            <Field label="My budget (KES) — optional when just browsing">
              <NumberInput
                kind="whole"
                min="1"
                placeholder="e.g. 2500"
                value={budget}
                onText={setBudget}
              />
            </Field>
            <Field label="What are you looking for?">
              <TextArea
                rows={3}
                placeholder="“Sugar, milk, bread and a phone charger for the week”"
                value={request}
                onChange={(e) => setRequest(e.target.value)}
              />
            </Field>
            <Button
              type="submit"
              disabled={!firstTurnReady(budget, request)}
              busy={waiting}
              busyText={`${name} is on it…`}
            >
              Find it for me
            </Button>
          </form>
        </div>
      ) : (
        <ThreadView
          name={name}
          thread={thread}
          waiting={waiting}
          onReply={sendReply}
          onSuggestion={(place) => {
            onClose();
            nav.go(place);
          }}
          onAddAll={addAll}
        />
      )}
      {started ? (
        <form
          className="twin-composer"
          onSubmit={(e) => {
            e.preventDefault();
            if (reply.trim() === '' || waiting) return;
            sendReply(reply);
            setReply('');
          }}
        >
          <TextInput
            aria-label={`Message ${name}`}
            value={reply}
            placeholder="e.g. “cheaper milk” or “without sugar”"
            onChange={(e) => setReply(e.target.value)}
          />
          <Button type="submit" disabled={reply.trim() === '' || waiting}>
            Send
          </Button>
          <div className="twin-composer-actions">
            <button type="button" className="tw-link" onClick={() => update(() => EMPTY_THREAD)}>
              Start over
            </button>
            <button type="button" className="tw-link" onClick={() => setRenaming((r) => !r)}>
              {`Rename ${name}`}
            </button>
          </div>
          {renaming ? <NamingField /> : null}
        </form>
      ) : null}
    </Sheet>
  );
}

function ThreadView({
  name,
  thread,
  waiting,
  onReply,
  onSuggestion,
  onAddAll,
}: {
  name: string;
  thread: TwinThread;
  waiting: boolean;
  onReply: (text: string) => void;
  onSuggestion: (place: ReturnType<typeof suggestionPlace>) => void;
  onAddAll: (items: TwinItem[]) => void;
}) {
  const api = useApiClient();
  const newest = useRef<HTMLDivElement>(null);
  const count = thread.msgs.length;
  useEffect(() => {
    newest.current?.scrollIntoView?.({ block: 'end' });
  }, [count, waiting]);
  const plan = thread.plan;
  return (
    <div className="twin-thread">
      <ol className="twin-messages" aria-label="Conversation">
        {thread.msgs.map((m, i) => (
          <li key={i} className={m.role === 'user' ? 'twin-msg is-mine' : 'twin-msg is-twin'}>
            {m.role === 'twin' ? (
              <span className="twin-msg-icon" aria-label={name}>
                ✨
              </span>
            ) : null}
            <span>{m.text}</span>
          </li>
        ))}
        {waiting ? (
          <li className="twin-msg is-twin is-waiting" aria-label={`${name} is on it…`}>
            <span className="twin-msg-icon" aria-hidden="true">
              ✨
            </span>
            <span aria-hidden="true">…</span>
          </li>
        ) : null}
      </ol>
      <div ref={newest} />
      {plan && !waiting && (plan.suggestions ?? []).length > 0 ? (
        <ul className="twin-suggestions" aria-label="Suggestions">
          {(plan.suggestions ?? []).map((s) => (
            <li key={`${s.kind}:${s.refId}`}>
              <button type="button" onClick={() => onSuggestion(suggestionPlace(s))}>
                <span className="twin-picture">
                  {s.imageUrl ? (
                    <img src={api.resolveMediaUrl(s.imageUrl)} alt="" />
                  ) : (
                    <span aria-hidden="true">{s.emoji ?? '✨'}</span>
                  )}
                </span>
                <span className="twin-suggestion-text">
                  <strong>{s.title}</strong>
                  <span className="tw-small">
                    {s.when ? `${s.when} · ` : ''}
                    {s.subtitle ?? ''}
                  </span>
                </span>
                {s.price !== null && s.price !== undefined && s.price !== '' ? (
                  <span className="twin-price">
                    {formatMoney(toAmount(s.price))}
                    {s.priceNote ? <small> {s.priceNote}</small> : null}
                  </span>
                ) : null}
              </button>
            </li>
          ))}
        </ul>
      ) : null}
      {plan
        ? (plan.variants ?? []).map((v) => (
            <div
              key={v.term}
              className="twin-variants"
              role="group"
              aria-label={`Which ${v.term}?`}
            >
              <p>{`Which ${v.term}?`}</p>
              {v.options.map((o) => (
                <button
                  key={o.term}
                  type="button"
                  className="twin-chip"
                  disabled={waiting}
                  onClick={() => onReply(variantReply(o.term, v.term))}
                >
                  {`${o.label} ${o.count}`}
                </button>
              ))}
            </div>
          ))
        : null}
      {plan && typeof plan.minimumBudget === 'number' ? (
        <Button
          variant="ghost"
          disabled={waiting}
          onClick={() => onReply(budgetReply(plan.minimumBudget as number))}
        >
          {`Make it ${formatMoney(plan.minimumBudget)}`}
        </Button>
      ) : null}
      {plan && plan.cart.items.length > 0 ? (
        <Basket name={name} plan={plan} onAddAll={() => onAddAll(plan.cart.items)} />
      ) : null}
    </div>
  );
}

function Basket({ name, plan, onAddAll }: { name: string; plan: TwinPlan; onAddAll: () => void }) {
  const api = useApiClient();
  const categories = useOutletCategories();
  const cart = plan.cart;
  const over = budgetLine(cart.remaining);
  return (
    <section className="twin-basket" aria-label={basketTitle(name, plan)}>
      <h3>{basketTitle(name, plan)}</h3>
      <ul>
        {cart.items.map((item) => (
          <li key={`${item.source}:${item.id}`} className="twin-item">
            <span className="twin-picture">
              {item.imageUrl ? (
                <img src={api.resolveMediaUrl(item.imageUrl)} alt="" />
              ) : (
                <Icon name={item.source === 'local' ? 'outlet' : 'parcel'} decorative />
              )}
            </span>
            <span className="twin-item-text">
              <strong>{item.name}</strong>
              <span className="tw-small">
                {item.source === 'local'
                  ? `${item.kioskName ?? ''} · ${outletCategoryOf(item.outletCategory, categories).name}`
                  : 'Tawindo partner product'}
              </span>
            </span>
            <span className="twin-price">
              {item.qty > 1 ? `${item.qty} × ` : ''}
              {formatMoney(toAmount(item.price))}
            </span>
          </li>
        ))}
      </ul>
      <dl className="twin-totals">
        <div>
          <dt>Items</dt>
          <dd>{formatMoney(toAmount(cart.total))}</dd>
        </div>
        <div>
          <dt>{deliveryLabel(cart.deliveryFee)}</dt>
          <dd>{deliveryValue(cart.deliveryFee)}</dd>
        </div>
        <div className="twin-total">
          <dt>Total</dt>
          <dd>{formatMoney(toAmount(cart.grandTotal ?? cart.total))}</dd>
        </div>
        {cart.budget !== null && cart.budget !== undefined ? (
          <div>
            <dt>{`Budget ${formatMoney(toAmount(cart.budget))}`}</dt>
            <dd>{over}</dd>
          </div>
        ) : null}
      </dl>
      <Button onClick={onAddAll}>Add all to my cart</Button>
    </section>
  );
}
