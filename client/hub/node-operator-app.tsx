import { HubFrame } from './hub-frame';

/** The parcel hub console, for the operator of a node of the parcel network. */
export default function NodeOperatorApp() {
  return <HubFrame />;
}
