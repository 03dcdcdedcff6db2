import { useEffect, useState } from 'react';
import { MAP_TILE_URL } from '../../core/config';
import type { LatLng } from '../../core/maps/map-geometry';
import { tileUrl, visibleTiles } from '../../core/maps/map-geometry';
import { Button } from '../../core/widgets/button';
import { Sheet } from '../../core/widgets/sheet';
import { Spinner } from '../../core/widgets/spinner';
import {
  useMapsConfig,
  useRoute,
  useTracking,
  type Point,
  type TrackingRecord,
} from './orders-api';
import {
  distanceAway,
  haversineKm,
  LIVE_MAP_HEIGHT,
  LIVE_MAP_WIDTH,
  liveMapLayout,
  liveStaticMapUrl,
  networkHeadline,
  positionAge,
  stopsLines,
  routePoints,
  thinRoute,
} from './tracking-rules';
import './orders.css';

function pointOf(p: Point | null | undefined): LatLng | null {
  if (!p || p.lat === null || p.lat === undefined || p.lng === null || p.lng === undefined)
    return null;
  const lat = Number(p.lat);
  const lng = Number(p.lng);
  return Number.isFinite(lat) && Number.isFinite(lng) ? { lat, lng } : null;
}

/** Seconds since `at`, ticking while the sheet is open. */
function useNow(): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(Date.now()), 5000);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}

/** The delivery-tracking sheet: polls every 10 s while open and shows the live map. */
export function TrackingSheet({
  id,
  base = '/consumer/deal-orders',
  onClose,
}: {
  id: string;
  base?: string;
  onClose: () => void;
}) {
  const tracking = useTracking(base, id);
  const record = tracking.data;
  const live = record ? (record.liveTracking ?? !!record.rider) : false;
  return (
    <Sheet title={live ? '🗺️ Track your delivery' : '📍 Where your order is'} onClose={onClose}>
      {record ? <TrackingBody record={record} live={live} /> : <Spinner />}
      <Button variant="ghost" onClick={onClose}>
        Close
      </Button>
    </Sheet>
  );
}

function TrackingBody({ record, live }: { record: TrackingRecord; live: boolean }) {
  const now = useNow();
  const config = useMapsConfig();
  const googleKey =
    config.data?.provider === 'google' ? (config.data.googleMapsApiKey ?? null) : null;
  const rider = pointOf(record.rider?.position);
  const outlet = pointOf(record.outlet);
  const dest = pointOf(record.dest);
  const finalLeg = record.leg ? record.leg === 'to_customer' : record.status === 'dispatched';
  const target = finalLeg ? (dest ?? outlet) : outlet;
  const route = useRoute(rider && target ? routePoints(rider, target) : null);
  const road = route.data?.available ? route.data : null;
  const delivered =
    record.stage === 'delivered' || record.status === 'delivered' || record.status === 'completed';
  const silhouette = record.rider?.vehicle?.silhouette || '🛵';

  let headline: string;
  if (delivered) headline = '✅ Delivered — enjoy!';
  else if (record.stage === 'network') headline = networkHeadline(record);
  else if (!record.rider)
    headline = `📦 Packed at ${record.outlet?.name ?? ''} — waiting for a rider`;
  else if (finalLeg) headline = `${silhouette} Your order is on its way to you`;
  else
    headline = `${silhouette} ${record.rider.name || 'Your rider'} is heading to ${record.outlet?.name ?? ''}`;
  if (!delivered && rider && target) {
    headline +=
      ' · ' +
      (road && road.distanceKm !== undefined
        ? `${road.distanceKm} km by road · ~${road.durationMin} min`
        : distanceAway(haversineKm(rider, target)));
  }
  const at = record.rider?.position?.at ? Date.parse(record.rider.position.at) : NaN;

  return (
    <div className="co-track">
      <p className="co-muted">
        {record.dealTitle} · {record.code}
      </p>
      <p className="co-headline" role="status">
        {headline}
      </p>
      {Number.isFinite(at) ? (
        <p className="co-muted">Rider position updated {positionAge((now - at) / 1000)}</p>
      ) : live && record.rider ? (
        <p className="co-muted">Waiting for the rider's GPS signal…</p>
      ) : null}
      {live ? (
        rider || outlet || dest ? (
          <LiveMap
            googleKey={googleKey}
            loading={config.isPending}
            rider={rider}
            outlet={outlet}
            dest={dest}
            road={road?.coordinates ?? null}
            silhouette={silhouette}
          />
        ) : (
          <p>
            No GPS pins for this journey yet — you'll still get every status update here and by
            notification.
          </p>
        )
      ) : (
        <>
          <ul className="co-stops" aria-label="Last seen">
            {stopsLines(record, now).map((line) => (
              <li key={line}>{line}</li>
            ))}
          </ul>
          <p>
            {record.stage === 'awaiting'
              ? 'The live map opens as soon as a rider picks your order up for the final leg.'
              : 'Your order is with one of our delivery partners. We can show you every checkpoint it is signed for at — the live map opens once a rider takes it for the final leg to you.'}
          </p>
        </>
      )}
      <ul className="co-stops">
        <li>
          {record.outlet?.name}
          {record.outlet?.neighborhood ? ` · ${record.outlet.neighborhood}` : ''}
          {finalLeg ? ' picked up' : ''}
        </li>
        <li>
          {[record.dest?.neighborhood, record.dest?.address].filter(Boolean).join(' — ') ||
            'Your delivery area'}
          {delivered ? ' delivered' : ''}
        </li>
        {record.rider ? (
          <li>
            {record.rider.name || 'Rider'} ({record.rider.code}){' '}
            {record.rider.phone ? (
              <a className="tw-link" href={`tel:${record.rider.phone}`}>
                Call
              </a>
            ) : null}
          </li>
        ) : null}
      </ul>
      <p className="co-muted">
        {live
          ? `${googleKey ? 'Map data © Google' : '© OpenStreetMap contributors'} · refreshes every 10 s`
          : 'Updates as your order is signed for at each stop'}
      </p>
    </div>
  );
}

function LiveMap({
  googleKey,
  loading,
  rider,
  outlet,
  dest,
  road,
  silhouette,
}: {
  googleKey: string | null;
  loading: boolean;
  rider: LatLng | null;
  outlet: LatLng | null;
  dest: LatLng | null;
  road: Array<[number, number]> | null;
  silhouette: string;
}) {
  const [adjustment, setAdjustment] = useState(0);
  if (loading) return <Spinner />;
  if (googleKey) {
    return (
      <img
        className="co-map"
        width={LIVE_MAP_WIDTH}
        height={LIVE_MAP_HEIGHT}
        alt="Delivery map"
        src={liveStaticMapUrl({ key: googleKey, rider, outlet, dest, road })}
      />
    );
  }
  const roadPoints =
    road && road.length >= 2 ? thinRoute(road).map(([lng, lat]) => ({ lat, lng })) : [];
  const stops = [rider, outlet, dest].filter((p): p is LatLng => p !== null);
  const layout = liveMapLayout([...stops, ...roadPoints], adjustment);
  const tiles = visibleTiles(layout.edges, layout.zoom, LIVE_MAP_WIDTH, LIVE_MAP_HEIGHT);
  const line = (roadPoints.length >= 2 ? roadPoints : stops).map((p) => layout.place(p));
  const marker = (p: LatLng | null, label: string, glyph: string, className: string) => {
    if (!p) return null;
    const at = layout.place(p);
    return (
      <span
        className={`co-marker ${className}`}
        style={{ left: at.x, top: at.y }}
        role="img"
        aria-label={label}
        data-lat={p.lat}
        data-lng={p.lng}
      >
        {glyph}
      </span>
    );
  };
  return (
    <div className="co-map-wrap">
      <div
        className="co-map"
        style={{ width: LIVE_MAP_WIDTH, height: LIVE_MAP_HEIGHT }}
        aria-label="Delivery map"
        role="group"
      >
        {tiles.map((tile) => {
          // Columns wrap round the world; draw each beside the view where it belongs.
          const world = 2 ** tile.z;
          let column = tile.x;
          while ((column + 1) * 256 <= layout.edges.left) column += world;
          while (column * 256 >= layout.edges.left + LIVE_MAP_WIDTH) column -= world;
          const dx = column * 256 - layout.edges.left;
          return (
            <img
              key={`${tile.z}/${tile.x}/${tile.y}`}
              className="co-tile"
              src={tileUrl(MAP_TILE_URL, tile)}
              alt=""
              style={{ left: dx, top: tile.y * 256 - layout.edges.top }}
            />
          );
        })}
        <svg className="co-map-lines" width={LIVE_MAP_WIDTH} height={LIVE_MAP_HEIGHT} aria-hidden>
          <polyline
            points={line.map((p) => `${p.x},${p.y}`).join(' ')}
            fill="none"
            stroke="#06b6d4"
            strokeWidth={roadPoints.length >= 2 ? 4 : 3}
            strokeOpacity={roadPoints.length >= 2 ? 0.9 : 1}
            strokeDasharray={roadPoints.length >= 2 ? undefined : '7 5'}
          />
        </svg>
        {marker(outlet, 'Outlet', '🏪', 'co-marker-outlet')}
        {marker(dest, 'Your address', '🏠', 'co-marker-dest')}
        {marker(rider, 'Rider', silhouette, 'co-marker-rider')}
      </div>
      <div className="co-zoom">
        <button
          type="button"
          aria-label="Zoom in"
          disabled={adjustment >= 4}
          onClick={() => setAdjustment((a) => Math.min(4, a + 1))}
        >
          ＋
        </button>
        <button
          type="button"
          aria-label="Zoom out"
          disabled={adjustment <= -4}
          onClick={() => setAdjustment((a) => Math.max(-4, a - 1))}
        >
          －
        </button>
      </div>
    </div>
  );
}
