import { useEffect, useRef, type DependencyList, type RefObject } from 'react';

/**
 * Calls `onNear` when `target` comes into the window (within `rootMargin`), for the tills' lists
 * that draw more rows as their end scrolls near. The element is watched afresh whenever `again`
 * changes: an observer tells only of changes, so an end still in view after a growth would
 * otherwise never ask again. Nothing is watched where the engine has no observer.
 */
export function useWhenNear(
  target: RefObject<Element | null>,
  onNear: () => void,
  again: DependencyList,
  rootMargin?: string,
) {
  const near = useRef(onNear);
  near.current = onNear;
  useEffect(() => {
    const element = target.current;
    if (!element || typeof IntersectionObserver === 'undefined') return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) near.current();
      },
      { rootMargin },
    );
    observer.observe(element);
    return () => observer.disconnect();
    // The caller says when to watch again; the element and the margin are fixed per list.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, again);
}
