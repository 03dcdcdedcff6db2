import { OutletFrame } from './outlet-frame';

/** The outlet console, for the staff of a partner's branch. */
export default function OutletApp() {
  return <OutletFrame />;
}
