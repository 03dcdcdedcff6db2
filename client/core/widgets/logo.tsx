import '../../assets/widgets.css';

/** The application logo: the product name in two colours under and over two arcs. */
export function Logo({ className }: { className?: string }) {
  return (
    <svg
      className={['tw-logo', className ?? ''].filter(Boolean).join(' ')}
      viewBox="0 0 184 56"
      role="img"
      aria-label="Tawindo"
    >
      <path
        className="tw-logo-arc-back"
        d="M22 17 C 62 1, 122 1, 162 17"
        fill="none"
        strokeWidth="5"
        strokeLinecap="round"
      />
      <text
        x="92"
        y="41"
        textAnchor="middle"
        fontSize="29"
        fontWeight="800"
        letterSpacing="-0.5"
        fontFamily="inherit"
      >
        <tspan className="tw-logo-ink">Tawi</tspan>
        <tspan className="tw-logo-accent">ndo</tspan>
      </text>
      <path
        className="tw-logo-arc-front"
        d="M26 52 C 66 42, 118 42, 158 52"
        fill="none"
        strokeWidth="3.5"
        strokeLinecap="round"
      />
    </svg>
  );
}
