import { render, screen } from '@testing-library/react';
import { toBookingAddOn } from './booking-extras';
import { bookingTitle, BookingOutcome, type BookedKind } from './booking-flow';

const lunch = toBookingAddOn({ id: 'a-1', name: 'Packed lunch', fulfilment: 'collect_at_venue' });

describe('the outcome of an experience or stay booking', () => {
  it.each([
    [
      'event' as BookedKind,
      'Tickets booked!',
      'Payment received — your tickets are booked. Find them under My tickets.',
      'Collect Packed lunch at the venue — it is on your ticket.',
      'It sold out while your payment was being confirmed — somebody else paid for the last of it first. Your booking was not completed and you are being refunded in full.',
    ],
    [
      'hotel' as BookedKind,
      'Stay booked!',
      'Payment received — your reservation is confirmed. Find it under My stays.',
      'Collect Packed lunch when you check in — it is on your booking.',
      'The last room went while your payment was being confirmed — somebody else paid for it first. Your booking was not completed and you are being refunded in full.',
    ],
  ])('a %s sheet says its own words', (kind, title, booked, collect, lost) => {
    expect(bookingTitle('booked', 'Name', kind)).toBe(title);
    const booking = { id: 'b-1', status: 'x', refunded: true };
    const outcome = (stage: 'booked' | 'lost') => (
      <BookingOutcome
        flow={{ stage, booking, retry: () => {} }}
        kind={kind}
        extras={{ venue: [lunch], delivered: [] }}
        onClose={() => {}}
      />
    );
    const { rerender } = render(outcome('booked'));
    expect(screen.getByText(booked)).toBeInTheDocument();
    expect(screen.getByText(collect)).toBeInTheDocument();
    rerender(outcome('lost'));
    expect(screen.getByRole('alert')).toHaveTextContent(lost);
  });
});
