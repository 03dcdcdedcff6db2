import { useEffect, useMemo, useState } from 'react';
import { MAP_TILE_URL } from '../config';
import { hasGeolocation } from '../maps/device-position';
import { TILE_SIZE, tileUrl, visibleTiles, type LatLng } from '../maps/map-geometry';
import { openOutside } from '../startup/open-outside';
import { Button } from '../widgets/button';
import { Sheet } from '../widgets/sheet';
import { Spinner } from '../widgets/spinner';
import { useMapsConfig, useRoadRoute } from './route-api';
import {
  clampAdjustment,
  directionsUrl,
  orderStops,
  ROUTE_MAP_HEIGHT,
  ROUTE_MAP_WIDTH,
  routeMapLayout,
  routePointsText,
  routeTitle,
  staticMapUrl,
  stopLine,
  stopListLine,
  stopPoint,
  thinRoute,
  wholeRouteLine,
  type RoadRoute,
  type RouteStop,
} from './route-rules';
import './routes.css';

export type { RouteStop } from './route-rules';

/** The agent's live position while the sheet is open, and the status line about it. */
function useLivePosition() {
  const [position, setPosition] = useState<LatLng | null>(null);
  const [origin, setOrigin] = useState<LatLng | null>(null);
  const [status, setStatus] = useState<string | null>(() =>
    hasGeolocation() ? 'Locating you…' : 'Location is unavailable on this device',
  );
  useEffect(() => {
    if (!hasGeolocation()) return;
    const geolocation = navigator.geolocation;
    const watch = geolocation.watchPosition(
      (p) => {
        const point = { lat: p.coords.latitude, lng: p.coords.longitude };
        setPosition(point);
        setOrigin((o) => o ?? point);
        setStatus(null);
      },
      (error) =>
        setStatus(
          error.code === error.PERMISSION_DENIED
            ? 'Allow location access to track your position'
            : 'Waiting for GPS…',
        ),
      { enableHighAccuracy: true, maximumAge: 5000 },
    );
    return () => geolocation.clearWatch(watch);
  }, []);
  return { position, origin, status };
}

/**
 * Usage: `{stops ? <RouteSheet stops={stops} onClose={() => setStops(null)} /> : null}`.
 * Mount it to open; each opening starts again from the first stop and the agent's position.
 */
export function RouteSheet({
  stops,
  onClose,
}: {
  stops: readonly RouteStop[];
  onClose: () => void;
}) {
  if (stops.length === 0) return null;
  return <OpenRouteSheet stops={stops} onClose={onClose} />;
}

function OpenRouteSheet({ stops, onClose }: { stops: readonly RouteStop[]; onClose: () => void }) {
  const { position, origin, status } = useLivePosition();
  const ordered = useMemo(() => orderStops(stops, origin), [stops, origin]);
  const [current, setCurrent] = useState(0);
  const index = Math.min(current, ordered.length - 1);
  const stop = ordered[index];
  const target = stopPoint(stop);
  const many = ordered.length > 1;
  const route = useRoadRoute(routePointsText(position, ordered, index));
  const road = route.data?.available ? route.data : null;

  return (
    <Sheet title={routeTitle(ordered.length)} onClose={onClose} className="rs-sheet">
      <div className="rs-body">
        <p className="rs-current">
          <strong>
            {index + 1}. {stop.name}
          </strong>
        </p>
        <p className="rs-line" data-testid="route-stop-line">
          {stopLine(stop, position, road)}
        </p>
        {road && many ? <p className="rs-muted">{wholeRouteLine(road)}</p> : null}
        {many ? (
          <div className="rs-steps">
            <button
              type="button"
              aria-label="Previous stop"
              disabled={index === 0}
              onClick={() => setCurrent(index - 1)}
            >
              ‹
            </button>
            <button
              type="button"
              aria-label="Next stop"
              disabled={index === ordered.length - 1}
              onClick={() => setCurrent(index + 1)}
            >
              ›
            </button>
          </div>
        ) : null}
        {status ? (
          <p className="rs-muted" role="status">
            {status}
          </p>
        ) : null}
        {target ? (
          <RouteMap stops={ordered} current={index} position={position} road={road} />
        ) : (
          <p className="rs-no-pin">
            This stop has no GPS pin yet — ask the sender/retailer for directions to “{stop.name}”.
          </p>
        )}
        {many ? (
          <ol className="rs-list" aria-label="Stops">
            {ordered.map((s, i) => (
              <li key={i}>
                <button
                  type="button"
                  className={i === index ? 'rs-stop rs-stop-now' : 'rs-stop'}
                  aria-current={i === index ? 'step' : undefined}
                  onClick={() => setCurrent(i)}
                >
                  <span className="rs-number">{i + 1}</span>
                  <span className="rs-stop-text">
                    <span>{s.name}</span>
                    <span className="rs-muted">{stopListLine(s)}</span>
                  </span>
                  {i === index ? <span className="rs-now">Now</span> : null}
                </button>
              </li>
            ))}
          </ol>
        ) : null}
        {target ? (
          <Button onClick={() => openOutside(directionsUrl(target))}>
            {many ? 'Start navigating to this stop' : 'Start navigating'}
          </Button>
        ) : null}
        <Button variant="ghost" onClick={onClose}>
          Exit navigation
        </Button>
        <Attribution />
      </div>
    </Sheet>
  );
}

function Attribution() {
  const config = useMapsConfig();
  const google = config.data?.provider === 'google' && !!config.data.googleMapsApiKey;
  return (
    <p className="rs-muted rs-footer">
      {google ? 'Map data © Google' : '© OpenStreetMap contributors'} · nearest stop first ·
      position updates live
    </p>
  );
}

function RouteMap({
  stops,
  current,
  position,
  road,
}: {
  stops: readonly RouteStop[];
  current: number;
  position: LatLng | null;
  road: RoadRoute | null;
}) {
  const config = useMapsConfig();
  const [adjustment, setAdjustment] = useState(0);
  if (config.isPending) return <Spinner label="Loading the map" />;
  const line = road?.coordinates && road.coordinates.length > 1 ? road.coordinates : null;
  const key = config.data?.googleMapsApiKey;
  if (config.data?.provider === 'google' && key) {
    return (
      <img
        className="rs-static-map"
        width={ROUTE_MAP_WIDTH}
        height={ROUTE_MAP_HEIGHT}
        alt="Route map"
        src={staticMapUrl({ key, stops, current, position, road: line })}
      />
    );
  }
  const roadPoints = line ? thinRoute(line).map(([lng, lat]) => ({ lat, lng })) : [];
  const pinned = stops.flatMap((s, i) => {
    const p = stopPoint(s);
    return p ? [{ point: p, number: i + 1, now: i === current }] : [];
  });
  const fit = [...pinned.map((s) => s.point), ...(position ? [position] : []), ...roadPoints];
  const layout = routeMapLayout(fit, adjustment);
  const tiles = visibleTiles(layout.edges, layout.zoom, ROUTE_MAP_WIDTH, ROUTE_MAP_HEIGHT);
  const dashed = [
    ...(position ? [position] : []),
    ...stops.slice(current).flatMap((s) => {
      const p = stopPoint(s);
      return p ? [p] : [];
    }),
  ];
  const drawn = (roadPoints.length > 1 ? roadPoints : dashed).map((p) => layout.place(p));
  const change = (step: number) => setAdjustment((a) => clampAdjustment(a + step));
  return (
    <div className="rs-map-wrap">
      <div
        className="rs-map"
        style={{ width: ROUTE_MAP_WIDTH, height: ROUTE_MAP_HEIGHT }}
        role="group"
        aria-label="Route map"
        data-zoom={layout.zoom}
      >
        {tiles.map((tile) => {
          // Columns wrap round the world; draw each where it meets the frame.
          const world = 2 ** tile.z;
          let column = tile.x;
          while ((column + 1) * TILE_SIZE <= layout.edges.left) column += world;
          while (column * TILE_SIZE >= layout.edges.left + ROUTE_MAP_WIDTH) column -= world;
          return (
            <img
              key={`${tile.z}/${tile.x}/${tile.y}`}
              className="rs-tile"
              src={tileUrl(MAP_TILE_URL, tile)}
              alt=""
              style={{
                left: column * TILE_SIZE - layout.edges.left,
                top: tile.y * TILE_SIZE - layout.edges.top,
              }}
            />
          );
        })}
        {drawn.length > 1 ? (
          <svg className="rs-lines" width={ROUTE_MAP_WIDTH} height={ROUTE_MAP_HEIGHT} aria-hidden>
            <polyline
              points={drawn.map((p) => `${p.x},${p.y}`).join(' ')}
              fill="none"
              stroke="#06b6d4"
              strokeWidth={roadPoints.length > 1 ? 4 : 3}
              strokeDasharray={roadPoints.length > 1 ? undefined : '7 5'}
            />
          </svg>
        ) : null}
        {pinned.map((s) => {
          const at = layout.place(s.point);
          return (
            <span
              key={s.number}
              className={s.now ? 'rs-pin rs-pin-now' : 'rs-pin'}
              style={{ left: at.x, top: at.y }}
              role="img"
              aria-label={`Stop ${s.number}`}
            >
              {s.number}
            </span>
          );
        })}
        {position ? (
          <span
            className="rs-agent"
            style={{ left: layout.place(position).x, top: layout.place(position).y }}
            role="img"
            aria-label="You"
          />
        ) : null}
      </div>
      <div className="rs-zoom">
        <button
          type="button"
          aria-label="Zoom in"
          disabled={adjustment >= 4}
          onClick={() => change(1)}
        >
          +
        </button>
        <button
          type="button"
          aria-label="Zoom out"
          disabled={adjustment <= -4}
          onClick={() => change(-1)}
        >
          −
        </button>
      </div>
    </div>
  );
}
