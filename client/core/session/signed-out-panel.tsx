import { Icon, type IconName } from '../widgets/icon';
import { Logo } from '../widgets/logo';
import '../../assets/session.css';

const OFFERS: { icon: IconName; text: string }[] = [
  { icon: 'gift', text: 'Earn points on purchases, and spend them at any outlet.' },
  {
    icon: 'rider',
    text: 'Save your address once. Every delivery is tracked to your door and handed over with your own PIN.',
  },
  {
    icon: 'card',
    text: 'Pay by M-Pesa or card, or spread a big buy over Ruvasi — orders, receipts and bookings all kept in one place.',
  },
  { icon: 'parcel', text: 'Send parcels countrywide and follow every stage of the journey.' },
  {
    icon: 'chat',
    text: 'Message an outlet, your rider or support from inside the order you are asking about.',
  },
];

/** Beside the sign-in card on a wide window: what an account is good for. */
export function SignedOutPanel() {
  return (
    <aside className="signed-out-panel" aria-label="About Tawindo">
      <Logo />
      <h2>
        Look around for free.
        <br />
        An account does the rest.
      </h2>
      <p>
        Deals, outlets, stays and experiences are open to everyone. One free account turns the same
        browser into the thing that buys, delivers and pays you back.
      </p>
      <ul className="offer-list">
        {OFFERS.map((offer) => (
          <li key={offer.icon}>
            <Icon name={offer.icon} decorative />
            <span>{offer.text}</span>
          </li>
        ))}
      </ul>
      <p className="footnote">
        Signing up takes a phone number and a minute. Prefer the app? Install this page (Add to Home
        Screen) or get the Android app.
      </p>
    </aside>
  );
}
