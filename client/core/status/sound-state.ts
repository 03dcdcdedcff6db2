// The viewer's sound, shared by every viewer opened during the run.

export interface SoundState {
  muted: boolean;
  volume: number;
}

let shared: SoundState = { muted: false, volume: 1 };

export function sharedSound(): SoundState {
  return shared;
}

export function setSharedSound(next: Partial<SoundState>): void {
  shared = { ...shared, ...next };
}

/** Back to the start of a run (tests). */
export function resetSharedSound(): void {
  shared = { muted: false, volume: 1 };
}

let volumeSettable: boolean | undefined;

/** Whether a page may set a video's volume here: setting 0.5 must read back as 0.5. */
export function canSetVolume(): boolean {
  if (volumeSettable === undefined) {
    try {
      const probe = document.createElement('video');
      probe.volume = 0.5;
      volumeSettable = probe.volume === 0.5;
    } catch {
      volumeSettable = false;
    }
  }
  return volumeSettable;
}
