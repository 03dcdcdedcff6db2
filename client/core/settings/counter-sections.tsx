import { useSession } from '../session/session-context';
import { hoursKeys, KIOSK_HOURS_PATH } from '../hours/hours-api';
import { OpeningHoursEditor } from '../hours/opening-hours-editor';
import {
  NeighborhoodSection,
  RetailerTeamSection,
  SubscriptionsSection,
} from './counter-place-sections';
import { Section } from './settings-parts';

/** The counter account's own sections of the settings screen. */
export function CounterSettingsSections() {
  const { role } = useSession();
  const owner = role === 'kiosk_owner';
  return (
    <>
      {owner ? (
        <>
          <Section title="Opening hours">
            <OpeningHoursEditor path={KIOSK_HOURS_PATH} cacheKey={hoursKeys.kiosk} />
          </Section>
          <NeighborhoodSection />
          <SubscriptionsSection />
        </>
      ) : null}
      <RetailerTeamSection mayManage={owner} />
    </>
  );
}
