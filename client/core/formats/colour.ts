/** The relative luminance of an sRGB colour, as the contrast formula of WCAG defines it. */
function luminance([r, g, b]: readonly [number, number, number]): number {
  const linear = (channel: number) => {
    const c = channel / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

function parseHex(colour: string): [number, number, number] | null {
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(colour.trim())?.[1];
  if (!hex) return null;
  const full = hex.length === 3 ? [...hex].map((c) => c + c).join('') : hex;
  return [0, 2, 4].map((i) => parseInt(full.slice(i, i + 2), 16)) as [number, number, number];
}

/**
 * Black or white, whichever reads better on a colour the platform chose (a tier's colour): one of
 * the two always reaches 4.5:1. Null for a colour that is not a "#rgb" or "#rrggbb" value.
 */
export function textColourOn(background: string | null | undefined): '#000000' | '#ffffff' | null {
  const rgb = background ? parseHex(background) : null;
  if (!rgb) return null;
  const l = luminance(rgb);
  // Contrast with black is (l + 0.05) / 0.05, with white 1.05 / (l + 0.05).
  return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? '#000000' : '#ffffff';
}
