// Status pictures and item images are drawn at seed time as SVG, so the sandbox ships no media.

function escapeXml(text: string): string {
  return text.replace(/[<>&'"]/g, (c) => `&#${c.charCodeAt(0)};`);
}

/** Splits text into lines of at most `width` characters at spaces. */
function wrap(text: string, width: number, maxLines: number): string[] {
  const lines: string[] = [];
  let line = '';
  for (const word of text.split(/\s+/)) {
    if (line && (line + ' ' + word).length > width) {
      lines.push(line);
      line = word;
    } else {
      line = line ? `${line} ${word}` : word;
    }
  }
  if (line) lines.push(line);
  return lines.slice(0, maxLines);
}

/** A portrait picture: a coloured card with the item's emoji, its name and an optional line. */
export function statusPicture(title: string, emoji: string, colour: string, line?: string): Buffer {
  const titleLines = wrap(title, 18, 2)
    .map((t, i) => `<text x="270" y="${640 + i * 58}" class="t">${escapeXml(t)}</text>`)
    .join('');
  const captionLines = line
    ? wrap(line, 34, 3)
        .map((t, i) => `<text x="270" y="${790 + i * 36}" class="c">${escapeXml(t)}</text>`)
        .join('')
    : '';
  const svg = `<svg xmlns="http://www.w3.org/2000/svg" width="540" height="960" viewBox="0 0 540 960">
<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="${escapeXml(colour)}"/><stop offset="1" stop-color="#111"/></linearGradient>
<style>.t{font:700 48px sans-serif;fill:#fff;text-anchor:middle}.c{font:28px sans-serif;fill:#eee;text-anchor:middle}.e{font:200px sans-serif;text-anchor:middle}</style></defs>
<rect width="540" height="960" fill="url(#g)"/>
<text x="270" y="440" class="e">${escapeXml(emoji)}</text>${titleLines}${captionLines}
</svg>`;
  return Buffer.from(svg, 'utf8');
}
