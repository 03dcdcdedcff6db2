import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type ReactNode,
  type RefObject,
} from 'react';
import { useApiClient } from '../api/api-context';
import { Icon } from '../widgets/icon';
import { Spinner } from '../widgets/spinner';
import { ClipBadge } from './status-buttons';
import { clockText } from './status-rules';
import type { StatusPost } from './status-types';
import { canSetVolume, setSharedSound, sharedSound } from './sound-state';

export const CLIP_FAILED_TEXT =
  'This clip would not play on this phone. The item under it is still on sale.';
const VEIL_AFTER_MS = 250;

interface ViewerSound {
  muted: boolean;
  volume: number;
  /** The user's choice: kept for every later viewer of the run. */
  choose: (next: { muted?: boolean; volume?: number }) => void;
  /** The platform refused sound: this viewer goes quiet, the shared choice stays. */
  silence: () => void;
}

const SoundContext = createContext<ViewerSound | null>(null);

/** Each viewer starts from the run's sound choice. */
export function ViewerSoundProvider({ children }: { children: ReactNode }) {
  const [state, setState] = useState(sharedSound);
  const value = useMemo<ViewerSound>(
    () => ({
      ...state,
      choose: (next) => {
        setSharedSound(next);
        setState((s) => ({ ...s, ...next }));
      },
      silence: () => setState((s) => ({ ...s, muted: true })),
    }),
    [state],
  );
  return <SoundContext.Provider value={value}>{children}</SoundContext.Provider>;
}

function useViewerSound(): ViewerSound {
  const sound = useContext(SoundContext);
  if (!sound) throw new Error('useViewerSound needs a ViewerSoundProvider');
  return sound;
}

type Phase = 'waiting' | 'ready' | 'playing' | 'failed';

/** A status clip: plays while active, paused and rewound otherwise, with its own controls. */
export function StatusVideo({
  post,
  active,
  container,
}: {
  post: StatusPost;
  active: boolean;
  container: RefObject<HTMLDivElement | null>;
}) {
  const api = useApiClient();
  const sound = useViewerSound();
  const video = useRef<HTMLVideoElement>(null);
  const [phase, setPhase] = useState<Phase>('waiting');
  const [veil, setVeil] = useState(false);
  const [time, setTime] = useState(0);
  const [length, setLength] = useState(0);
  const [buffered, setBuffered] = useState(0);
  const [fullScreen, setFullScreen] = useState(false);
  const { muted, volume, silence } = sound;

  useEffect(() => {
    const el = video.current;
    if (!el) return;
    if (!active) {
      el.pause();
      el.currentTime = 0;
      return;
    }
    el.muted = muted;
    if (canSetVolume()) el.volume = volume;
    el.play()?.catch(() => {
      // Refused with sound: this viewer goes quiet and tries again.
      if (el.muted) return;
      el.muted = true;
      silence();
      el.play()?.catch(() => {});
    });
    // Sound changes must not restart the clip.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active]);

  useEffect(() => {
    const el = video.current;
    if (!el) return;
    el.muted = muted;
    if (canSetVolume()) el.volume = volume;
  }, [muted, volume]);

  useEffect(() => {
    if (!active || phase === 'playing' || phase === 'failed' || phase === 'ready') {
      setVeil(false);
      return;
    }
    const timer = window.setTimeout(() => setVeil(true), VEIL_AFTER_MS);
    return () => window.clearTimeout(timer);
  }, [active, phase]);

  useEffect(() => {
    const onChange = () => setFullScreen(document.fullscreenElement !== null);
    document.addEventListener('fullscreenchange', onChange);
    return () => document.removeEventListener('fullscreenchange', onChange);
  }, []);

  const toggleFullScreen = () => {
    if (document.fullscreenElement) {
      void document.exitFullscreen?.();
      return;
    }
    const target = container.current;
    if (target?.requestFullscreen) {
      target.requestFullscreen().catch(() => {});
      return;
    }
    const el = video.current as (HTMLVideoElement & { webkitEnterFullscreen?: () => void }) | null;
    el?.webkitEnterFullscreen?.();
  };

  const el = video.current;
  const noAudio = post.hasAudio === false;
  const quiet = muted || volume === 0;

  return (
    <div className="status-video">
      <video
        ref={video}
        src={api.resolveMediaUrl(post.url)}
        poster={api.resolveMediaUrl(post.posterUrl) ?? undefined}
        loop
        playsInline
        preload="metadata"
        aria-label={post.caption ?? 'Status clip'}
        onClick={toggleFullScreen}
        onLoadedMetadata={(e) => setLength(e.currentTarget.duration)}
        onCanPlay={() => setPhase((p) => (p === 'playing' ? p : 'ready'))}
        onPlaying={() => setPhase('playing')}
        onPause={() => setPhase((p) => (p === 'failed' ? p : 'ready'))}
        onWaiting={() => setPhase((p) => (p === 'failed' ? p : 'waiting'))}
        onError={() => setPhase('failed')}
        onTimeUpdate={(e) => setTime(e.currentTarget.currentTime)}
        onProgress={(e) => {
          const v = e.currentTarget;
          if (v.duration > 0 && v.buffered.length > 0)
            setBuffered(v.buffered.end(v.buffered.length - 1) / v.duration);
        }}
      />
      <span className="status-video-badge">
        <ClipBadge durationMs={post.durationMs} />
      </span>
      {phase === 'failed' ? (
        <p className="status-video-failed">{CLIP_FAILED_TEXT}</p>
      ) : (
        <>
          {active && veil ? (
            <div className="status-veil">
              <Spinner value={buffered > 0 ? buffered : undefined} />
              <span>Loading this clip…</span>
            </div>
          ) : null}
          {active && phase === 'ready' ? (
            <button
              type="button"
              className="status-big-play"
              aria-label="Play"
              onClick={() => void video.current?.play()?.catch(() => {})}
            >
              <Icon name="play" decorative />
            </button>
          ) : null}
          <div className="status-controls">
            <button
              type="button"
              aria-label={phase === 'playing' ? 'Pause' : 'Play'}
              onClick={() => (phase === 'playing' ? el?.pause() : void el?.play()?.catch(() => {}))}
            >
              <Icon name={phase === 'playing' ? 'pause' : 'play'} decorative />
            </button>
            <span className="status-clock">
              {clockText(time)} / {clockText(length)}
            </span>
            <span className="status-seek">
              <span className="status-seek-buffered" style={{ width: `${buffered * 100}%` }} />
              <input
                type="range"
                min={0}
                max={1000}
                step={1}
                value={length > 0 ? Math.round((time / length) * 1000) : 0}
                aria-label="Scrub through this clip"
                onChange={(e) => {
                  if (el && length > 0) el.currentTime = (Number(e.target.value) / 1000) * length;
                }}
              />
            </span>
            {noAudio ? (
              <span className="status-no-audio">
                <Icon name="sound-off" decorative /> No audio
              </span>
            ) : (
              <>
                <button
                  type="button"
                  aria-label={muted ? 'Turn the sound on' : 'Mute'}
                  onClick={() => sound.choose({ muted: !muted })}
                >
                  <Icon name={quiet ? 'sound-off' : 'sound-on'} decorative />
                </button>
                {canSetVolume() ? (
                  <input
                    type="range"
                    min={0}
                    max={100}
                    step={1}
                    value={Math.round(volume * 100)}
                    aria-label="Volume"
                    onChange={(e) => {
                      const next = Number(e.target.value) / 100;
                      sound.choose(next > 0 ? { volume: next, muted: false } : { volume: next });
                    }}
                  />
                ) : null}
              </>
            )}
            <button
              type="button"
              aria-label={fullScreen ? 'Leave full screen' : 'Fill the screen'}
              onClick={toggleFullScreen}
            >
              <Icon name={fullScreen ? 'fullscreen-exit' : 'fullscreen'} decorative />
            </button>
          </div>
        </>
      )}
    </div>
  );
}
