import type { HTMLAttributes } from 'react';
import '../../assets/widgets.css';

/** A plain surface that groups related content. */
export function Card({ className, ...rest }: HTMLAttributes<HTMLDivElement>) {
  return <div className={['tw-card', className ?? ''].filter(Boolean).join(' ')} {...rest} />;
}
