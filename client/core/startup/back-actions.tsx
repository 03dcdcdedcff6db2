import {
  createContext,
  useContext,
  useEffect,
  useRef,
  useSyncExternalStore,
  type ReactNode,
} from 'react';

interface BackEntry {
  id: number;
  run: () => void;
  title?: string;
}

/**
 * Open views, sheets and sub-screens register what "back" means while they are open; the most
 * recent registration wins, so the header's back button closes the innermost thing first.
 */
export class BackActionStack {
  private entries: BackEntry[] = [];
  private nextId = 1;
  private listeners = new Set<() => void>();
  private snapshot: readonly BackEntry[] = [];

  register(
    run: () => void,
    title?: string,
  ): { update: (title?: string) => void; remove: () => void } {
    const entry: BackEntry = { id: this.nextId++, run, title };
    this.entries.push(entry);
    this.changed();
    return {
      update: (next) => {
        if (entry.title === next) return;
        entry.title = next;
        this.changed();
      },
      remove: () => {
        const before = this.entries.length;
        this.entries = this.entries.filter((e) => e !== entry);
        if (this.entries.length !== before) this.changed();
      },
    };
  }

  /** Runs the most recent action; false when nothing is registered. */
  runTop(): boolean {
    const top = this.entries[this.entries.length - 1];
    if (!top) return false;
    top.run();
    return true;
  }

  get depth(): number {
    return this.entries.length;
  }

  /** The title of the most recent registration that has one. */
  get title(): string | undefined {
    for (let i = this.entries.length - 1; i >= 0; i--) {
      const title = this.entries[i].title;
      if (title) return title;
    }
    return undefined;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getSnapshot = (): readonly BackEntry[] => this.snapshot;

  private changed() {
    this.snapshot = [...this.entries];
    this.listeners.forEach((listener) => listener());
  }
}

const appBackStack = new BackActionStack();

const BackActionContext = createContext<BackActionStack>(appBackStack);

/** A separate stack, for a part of the page that has its own header (and for tests). */
export function BackActionProvider({
  stack,
  children,
}: {
  stack: BackActionStack;
  children: ReactNode;
}) {
  return <BackActionContext.Provider value={stack}>{children}</BackActionContext.Provider>;
}

/** Registers a back action (with an optional title for the header) while `active` holds. */
export function useBackAction(action: () => void, title?: string, active = true): void {
  const stack = useContext(BackActionContext);
  const actionRef = useRef(action);
  const registration = useRef<ReturnType<BackActionStack['register']> | null>(null);
  useEffect(() => {
    actionRef.current = action;
  });
  useEffect(() => {
    if (!active) return;
    const handle = stack.register(() => actionRef.current(), title);
    registration.current = handle;
    return () => {
      handle.remove();
      registration.current = null;
    };
    // The title is kept current below without moving the entry in the stack.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [stack, active]);
  useEffect(() => {
    registration.current?.update(title);
  }, [title]);
}

/** What the header needs: whether back does anything, the title to show, and the action. */
export function useBackStack(): { depth: number; title: string | undefined; back: () => boolean } {
  const stack = useContext(BackActionContext);
  useSyncExternalStore(stack.subscribe, stack.getSnapshot, stack.getSnapshot);
  return { depth: stack.depth, title: stack.title, back: () => stack.runTop() };
}
