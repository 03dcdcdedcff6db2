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
        d="M8 40 C 48 4, 136 4, 176 40"
        fill="none"
        strokeWidth="5"
        strokeLinecap="round"
      />
      <text
        x="92"
        y="42"
        textAnchor="middle"
        fontSize="30"
        fontWeight="800"
        letterSpacing="-0.5"
        fontFamily="inherit"
      >
        <tspan className="tw-logo-ink">Tawi</tspan>
        <tspan className="tw-logo-accent">ndo</tspan>
      </text>
      <path
        className="tw-logo-arc-front"
        d="M20 50 C 60 34, 124 34, 164 50"
        fill="none"
        strokeWidth="3.5"
        strokeLinecap="round"
      />
    </svg>
  );
}
