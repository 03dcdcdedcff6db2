/** How an item reaches the buyer, as the API says it. */
export type Reach = 'delivered' | 'destination' | (string & {}) | null | undefined;

/** "Delivered to you", "Available nationwide", "In your area", "Just here" or "3 km away". */
export function distanceLabel(
  reach: Reach,
  distanceKm: number | string | null | undefined,
): string {
  if (reach === 'delivered') return 'Delivered to you';
  const distance =
    distanceKm === null || distanceKm === undefined || distanceKm === '' ? NaN : Number(distanceKm);
  if (!Number.isFinite(distance))
    return reach === 'destination' ? 'Available nationwide' : 'In your area';
  if (distance < 1) return 'Just here';
  return `${Math.round(distance)} km away`;
}
