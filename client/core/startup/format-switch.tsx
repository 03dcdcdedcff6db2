import { Segmented } from '../widgets/segmented';
import { useLayoutFormat, type LayoutFormat } from './layout-format';
import '../../assets/frames.css';

const CHOICES = [
  { value: 'desktop', label: 'Desktop', icon: 'desktop' },
  { value: 'mobile', label: 'Mobile', icon: 'mobile' },
] as const satisfies readonly { value: LayoutFormat; label: string; icon: 'desktop' | 'mobile' }[];

/** The choice between the desktop and the phone layout; shown only on windows wide enough. */
export function FormatSwitch() {
  const { offered, format, setFormat } = useLayoutFormat();
  if (!offered) return null;
  return (
    <Segmented role="radio" label="Layout" options={CHOICES} value={format} onChange={setFormat} />
  );
}
