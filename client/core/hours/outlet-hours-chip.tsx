import { useState } from 'react';
import type { WeekHours } from './hours-rules';
import { OpenNowBadge } from './open-now-badge';
import { WeekSheet } from './week-sheet';

/** The open-now badge of an outlet page that opens its week sheet. */
export function OutletHoursChip({
  name,
  week,
}: {
  name: string;
  week: WeekHours | null | undefined;
}) {
  const [open, setOpen] = useState(false);
  if (!week) return null;
  return (
    <>
      <OpenNowBadge week={week} onPress={() => setOpen(true)} />
      {open ? <WeekSheet name={name} week={week} onClose={() => setOpen(false)} /> : null}
    </>
  );
}
