import { render, screen } from '@testing-library/react';
import { Icon } from './icon';
import { ICON_NAMES, ICON_SET } from './icon-set';
import { Logo } from './logo';

// The names every view may use; a missing or misspelt one would break a view at build time.
const NAMES =
  `home house-simple deals status parcel cart search menu arrow-right arrow-left arrow-up
arrow-down arrow-up-right arrow-up-left arrow-down-right arrow-down-left arrows-horizontal
arrows-vertical arrow-double chevron-right undo retry sync repeat swap send shopping-bag basket tag
gift voucher ticket fire star star-outline bookmark bookmark-filled starburst spark points trophy
crown free catalogue product manufacturer token-batch meat greens card cash money-bag payout bank
wallet receipt mobile-money mobile-money-alt chart-bar chart-up chart-down scales rider motorbike
bicycle tuktuk car pickup truck lorry plane ferry pin map compass antenna sitrep distance flag
express slow-pay link chain postbox mailbox inbox outbox download upload user users staff partner
wave selfie inspect sad eye hide thanks id-card outlet mall office factory hotel stay city beach
music tree forest seedling dove heart cause health check check-circle close error warning blocked
banned pending timer clock lock unlock secure key dot-live dot-alert dot-idle checkbox square frame
frame-stack pause bar play sound-on sound-off fullscreen fullscreen-exit celebrate question idea
bell broadcast launch robot plus trash edit pushpin settings tools at dashboard clipboard calendar
database folder file page-curl documents scroll signature archive ballot door printer save keyboard
desktop laptop mobile phone-push phone-off call telephone signal battery sun moon globe world chat
envelope mail-in attach camera image video contacts card-index support mailbox-empty briefcase`.split(
    /\s+/,
  );

describe('icon set', () => {
  it('holds exactly the 200 named icons', () => {
    expect(NAMES).toHaveLength(200);
    expect([...ICON_NAMES].sort()).toEqual([...NAMES].sort());
  });

  it('gives every icon a distinct accessible name and draws it as an SVG', () => {
    const labels = new Set(ICON_NAMES.map((name) => ICON_SET[name].label));
    expect(labels.size).toBe(ICON_NAMES.length);
    render(
      <>
        {ICON_NAMES.map((name) => (
          <Icon key={name} name={name} />
        ))}
      </>,
    );
    const images = screen.getAllByRole('img');
    expect(images).toHaveLength(200);
    images.forEach((image) => expect(image.tagName.toLowerCase()).toBe('svg'));
    expect(screen.getByRole('img', { name: 'Address / premises' })).toBeInTheDocument();
  });

  it('hides decorative icons and lets a label override the name', () => {
    render(
      <>
        <Icon name="home" decorative />
        <Icon name="bell" label="3 new notifications" />
      </>,
    );
    expect(screen.getAllByRole('img')).toHaveLength(1);
    expect(screen.getByRole('img', { name: '3 new notifications' })).toBeInTheDocument();
  });

  it('draws the logo with its name', () => {
    render(<Logo />);
    expect(screen.getByRole('img', { name: 'Tawindo' })).toBeInTheDocument();
  });
});
