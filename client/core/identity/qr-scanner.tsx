import { useEffect, useRef, useState } from 'react';
import { Icon } from '../widgets/icon';
import { scaledFrameSize } from './qr-frame';
import './identity.css';

export const QR_ATTEMPT_MS = 250;
export const CAMERA_UNAVAILABLE =
  'Camera unavailable — allow camera access for Tawindo (or enter the code instead).';

interface DetectedCode {
  rawValue: string;
}
interface PlatformDetector {
  detect(source: CanvasImageSource): Promise<DetectedCode[]>;
}
interface DetectorClass {
  new (options: { formats: string[] }): PlatformDetector;
  getSupportedFormats?(): Promise<string[]>;
}

/** The web view's own QR detection, when it offers one. */
async function platformDetector(): Promise<PlatformDetector | null> {
  const Detector = (globalThis as { BarcodeDetector?: DetectorClass }).BarcodeDetector;
  if (!Detector) return null;
  try {
    const formats = (await Detector.getSupportedFormats?.()) ?? ['qr_code'];
    return formats.includes('qr_code') ? new Detector({ formats: ['qr_code'] }) : null;
  } catch {
    return null;
  }
}

type Finder = (video: HTMLVideoElement) => Promise<string | null>;

/** How frames are searched: the platform's detector, else the decoder on a scaled frame. */
async function makeFinder(): Promise<Finder> {
  const detector = await platformDetector();
  if (detector) {
    return async (video) => (await detector.detect(video))[0]?.rawValue ?? null;
  }
  const { decodeQr } = await import('./qr-decode');
  const canvas = document.createElement('canvas');
  const context = canvas.getContext('2d', { willReadFrequently: true });
  return async (video) => {
    if (!context || !video.videoWidth) return null;
    const { width, height } = scaledFrameSize(video.videoWidth, video.videoHeight);
    canvas.width = width;
    canvas.height = height;
    context.drawImage(video, 0, 0, width, height);
    return decodeQr(context.getImageData(0, 0, width, height));
  };
}

/**
 * Usage: `<QrScanner onScan={(text) => redeem(text)} />`; the first code found stops the camera
 * and is handed over once. Unmounting stops the camera.
 */
export function QrScanner({
  onScan,
  hint = 'Point the camera at the QR code.',
}: {
  onScan: (text: string) => void;
  hint?: string;
}) {
  const video = useRef<HTMLVideoElement>(null);
  const [running, setRunning] = useState(false);
  const [failed, setFailed] = useState(false);
  const onScanRef = useRef(onScan);
  onScanRef.current = onScan;

  useEffect(() => {
    let stream: MediaStream | null = null;
    let timer: ReturnType<typeof setInterval> | undefined;
    let ended = false;
    let trying = false;

    const stop = () => {
      ended = true;
      if (timer !== undefined) clearInterval(timer);
      stream?.getTracks().forEach((track) => track.stop());
    };

    (async () => {
      try {
        if (!navigator.mediaDevices?.getUserMedia) throw new Error('no camera');
        stream = await navigator.mediaDevices.getUserMedia({
          audio: false,
          video: {
            facingMode: { ideal: 'environment' },
            width: { ideal: 1280 },
            height: { ideal: 720 },
          },
        });
      } catch {
        if (!ended) setFailed(true);
        return;
      }
      if (ended) {
        stream.getTracks().forEach((track) => track.stop());
        return;
      }
      const element = video.current;
      if (!element) return;
      element.srcObject = stream;
      element.onplaying = () => setRunning(true);
      void element.play().catch(() => {});
      const find = await makeFinder();
      timer = setInterval(() => {
        if (ended || trying || element.readyState < 2) return;
        trying = true;
        find(element)
          .then((text) => {
            if (ended || text === null) return;
            stop();
            onScanRef.current(text);
          })
          .catch(() => {
            // one failed attempt is ignored; the next frame gets its own
          })
          .finally(() => {
            trying = false;
          });
      }, QR_ATTEMPT_MS);
    })();

    return stop;
  }, []);

  if (failed) {
    return (
      <div className="tw-qr" role="alert">
        <Icon name="camera" decorative />
        <p>{CAMERA_UNAVAILABLE}</p>
      </div>
    );
  }
  return (
    <div className="tw-qr">
      <div className="tw-qr-view">
        <video ref={video} muted playsInline aria-label="Camera" />
        <div className="tw-qr-frame" aria-hidden="true" />
        {running ? null : <p className="tw-qr-starting">Starting camera…</p>}
      </div>
      <p>{hint}</p>
    </div>
  );
}
