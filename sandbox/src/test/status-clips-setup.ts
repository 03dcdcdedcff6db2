import { makeClip, statusClips } from '../seed/scenarios/status-clips';

// Draw the seed's clips once before the workers start, so no test's seeding waits for the encoder.
export default async function setup(): Promise<void> {
  for (const { look } of statusClips) await makeClip(look);
}
