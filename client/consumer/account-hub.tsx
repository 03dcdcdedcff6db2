import { useState } from 'react';
import { textColourOn } from '../core/formats/colour';
import { useCurrency } from '../core/formats/currency';
import { useIdentity } from '../core/identity/identity-api';
import { RoleSwitcherSheet } from '../core/session/role-switcher';
import { useSession } from '../core/session/session-context';
import { SettingsRow, SwitchRow } from '../core/settings/settings-parts';
import { setTheme, useTheme } from '../core/startup/theme';
import { Avatar } from '../core/widgets/avatar';
import { Button } from '../core/widgets/button';
import { Card } from '../core/widgets/card';
import { Sheet } from '../core/widgets/sheet';
import { useConsumerProfile, usePoints } from './consumer-api';
import { causesCountText, loveBadge } from './causes/cause-rules';
import { LoveBadgeSheet } from './causes/love-badge';
import { useConsumerNavigation } from './consumer-navigation';
import { SUB_VIEW_ICONS, type ConsumerSubView } from './consumer-places';
import { nearMeOn, setNearMe } from './location-rules';

const ACCOUNT_LIST: ReadonlyArray<{ sub: ConsumerSubView; label: string }> = [
  { sub: 'chats', label: 'Chats' },
  { sub: 'home-address', label: 'Home address' },
  { sub: 'identity', label: 'My ID' },
  { sub: 'wallet', label: 'Wallet & points' },
  { sub: 'rewards', label: 'Rewards' },
  { sub: 'favorites', label: 'Favorites' },
  { sub: 'cards', label: 'My cards' },
  { sub: 'orders', label: 'My orders' },
  { sub: 'bookings', label: 'My bookings' },
  { sub: 'invoices', label: 'Invoices' },
  { sub: 'installments', label: 'Ruvasi' },
  { sub: 'referral', label: 'Refer & earn' },
  { sub: 'claim-token', label: 'Claim a token' },
  { sub: 'causes', label: 'Causes & donations' },
];

const HELP_LIST: ReadonlyArray<{ sub: ConsumerSubView; label: string }> = [
  { sub: 'support', label: 'Help & support' },
  { sub: 'settings', label: 'Settings' },
];

/**
 * The tier's name on its own colour: the platform's colour as text may be unreadable on the card
 * (silver on pale green is 2.6:1), so it fills a pill and the text is black or white on it.
 */
function TierName({ name, colour }: { name: string; colour?: string | null }) {
  const text = textColourOn(colour);
  return (
    <span
      className={text ? 'consumer-tier' : undefined}
      style={text ? { background: colour ?? undefined, color: text } : undefined}
    >
      {name}
    </span>
  );
}

function PointsCard() {
  const points = usePoints();
  const nav = useConsumerNavigation();
  const { kes } = useCurrency();
  const data = points.data;
  return (
    <button type="button" className="consumer-points-card" onClick={() => nav.openSub('wallet')}>
      <span className="tw-small">Points balance</span>
      <strong className="consumer-points">
        {typeof data?.balance === 'number' ? data.balance : '—'}
      </strong>
      {data?.kesValue !== undefined && data?.kesValue !== null ? (
        <span className="tw-small">≈ {kes(data.kesValue)}</span>
      ) : null}
      {data?.tier ? (
        <span className="tw-small">
          <TierName name={data.tier.name} colour={data.tier.color} /> tier
        </span>
      ) : null}
      {data?.nextTier && typeof data.pointsToNext === 'number' ? (
        <span className="tw-small">
          {data.pointsToNext} pts to {data.nextTier.name}
        </span>
      ) : null}
    </button>
  );
}

function CurrencyCard() {
  const { currency, options, select, converted } = useCurrency();
  const [open, setOpen] = useState(false);
  if (options.length < 2) return null;
  return (
    <Card className="consumer-hub-card">
      <span className="settings-row-text">
        <span className="settings-row-title">Currency</span>
        <span className="settings-row-hint">
          {converted ? `Prices shown in ${currency.name}` : 'Show prices in another currency'}
        </span>
      </span>
      <button
        type="button"
        className="consumer-chip"
        // The code shown on the button is in its name, so it can be asked for by what it says.
        aria-label={`Currency: ${currency.name}, ${currency.code}. Tap to change`}
        onClick={() => setOpen(true)}
      >
        {currency.flag} {currency.code} ▾
      </button>
      {open ? (
        <Sheet title="Show prices in" onClose={() => setOpen(false)}>
          <ul className="consumer-currency-list">
            {options.map((option) => (
              <li key={option.code}>
                <button
                  type="button"
                  className={
                    option.code === currency.code ? 'consumer-area is-current' : 'consumer-area'
                  }
                  aria-current={option.code === currency.code ? 'true' : undefined}
                  onClick={() => {
                    select(option.code);
                    setOpen(false);
                  }}
                >
                  <span aria-hidden="true">{option.flag}</span>{' '}
                  {option.symbol === option.code ? option.code : `${option.symbol} ${option.code}`}{' '}
                  <span className="tw-small">{option.name}</span>{' '}
                  <span className="tw-small">
                    {option.code === 'KES' ? 'Base' : `1 ${option.code} ≈ KES ${option.rate}`}
                  </span>
                </button>
              </li>
            ))}
          </ul>
          <p className="tw-small">
            Converted prices are a guide, using the exchange rates set by Tawindo. You are always{' '}
            <strong>charged in Kenyan Shillings</strong>, and checkout shows the exact KES amount.
          </p>
        </Sheet>
      ) : null}
    </Card>
  );
}

/** "Action needed" when the platform asked for an ID not yet sent, a tick once verified. */
function IdentityMark() {
  const identity = useIdentity();
  const data = identity.data;
  if (!data) return null;
  if (data.status === 'verified') return <span aria-label="Verified">✓</span>;
  if (data.requestedAt && data.status !== 'pending')
    return <span className="consumer-badge is-discount">Action needed</span>;
  return null;
}

/** "Me": who the customer is, points, preferences and every account view. */
export function AccountHub() {
  const { profile: session, logout } = useSession();
  const profile = useConsumerProfile();
  const nav = useConsumerNavigation();
  const theme = useTheme();
  const [nearMe, setNearMeState] = useState(nearMeOn);
  const [switching, setSwitching] = useState(false);
  const causes = profile.data?.causesSupported ?? 0;
  const fullName = profile.data?.fullName ?? session?.fullName;
  const dark = theme === 'dark';
  const [badge, setBadge] = useState(false);

  return (
    <div className="consumer-hub">
      <Card className="consumer-hub-me">
        <button
          type="button"
          className="consumer-hub-avatar"
          title="Change your profile picture"
          aria-label="Change your profile picture"
          onClick={() => nav.openSub('settings')}
        >
          <Avatar
            src={(profile.data?.avatarUrl ?? session?.avatarUrl) as string | undefined}
            name={fullName}
          />
        </button>
        <span className="settings-row-text">
          <strong>{fullName}</strong>
          <span className="tw-small">{profile.data?.phone ?? session?.phone}</span>
          <button type="button" className="consumer-link" onClick={() => setBadge(true)}>
            {causes > 0 ? `${loveBadge(causes)} ` : ''}
            {causesCountText(causes)}
          </button>
        </span>
      </Card>
      {badge ? (
        <LoveBadgeSheet
          onClose={() => setBadge(false)}
          onBrowse={() => {
            setBadge(false);
            nav.openSub('causes');
          }}
        />
      ) : null}
      <PointsCard />
      <SwitchRow
        title="Near me"
        hint="Show nearby outlets & deals first"
        checked={nearMe}
        onToggle={() => {
          setNearMe(!nearMe);
          setNearMeState(!nearMe);
        }}
      />
      <CurrencyCard />
      <SwitchRow
        title={dark ? 'Dark mode' : 'Light mode'}
        hint="Switch between light and dark themes"
        checked={dark}
        onToggle={() => setTheme(dark ? 'light' : 'dark')}
      />
      <div className="consumer-hub-list">
        {ACCOUNT_LIST.map((entry) => (
          <SettingsRow
            key={entry.sub}
            icon={SUB_VIEW_ICONS[entry.sub]}
            title={
              entry.sub === 'identity' ? (
                <>
                  {entry.label} <IdentityMark />
                </>
              ) : (
                entry.label
              )
            }
            onClick={() => nav.openSub(entry.sub)}
          />
        ))}
      </div>
      <div className="consumer-hub-list">
        {HELP_LIST.map((entry) => (
          <SettingsRow
            key={entry.sub}
            icon={SUB_VIEW_ICONS[entry.sub]}
            title={entry.label}
            onClick={() => nav.openSub(entry.sub)}
          />
        ))}
      </div>
      <Button variant="ghost" icon="users" onClick={() => setSwitching(true)}>
        Switch account / role
      </Button>
      <Button variant="danger" icon="door" onClick={() => void logout()}>
        Sign out
      </Button>
      {switching ? <RoleSwitcherSheet onClose={() => setSwitching(false)} /> : null}
    </div>
  );
}
