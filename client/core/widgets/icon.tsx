import { ICON_SET, type IconDefinition, type IconName } from './icon-set';
import '../../assets/widgets.css';

export type { IconName } from './icon-set';

export interface IconProps {
  name: IconName;
  /** Overrides the icon's own accessible name where the context says more. */
  label?: string;
  /** Hidden from assistive technology, for icons beside text that already says the same. */
  decorative?: boolean;
  className?: string;
}

/** A named line icon, sized to the surrounding text. */
export function Icon({ name, label, decorative = false, className }: IconProps) {
  const definition: IconDefinition = ICON_SET[name];
  const { glyph: Glyph, filled, tone } = definition;
  const classes = ['tw-icon', tone ? `tw-icon-${tone}` : '', className ?? '']
    .filter(Boolean)
    .join(' ');
  const fill = filled ? 'currentColor' : 'none';
  if (decorative) {
    return <Glyph className={classes} aria-hidden="true" focusable="false" fill={fill} />;
  }
  return (
    <Glyph
      className={classes}
      role="img"
      aria-label={label ?? definition.label}
      aria-hidden={undefined}
      focusable="false"
      fill={fill}
    />
  );
}
