import { useState } from 'react';
import { Icon } from '../widgets/icon';
import { normalisePhone } from './phone';

export interface PickedContact {
  name: string | null;
  /** Normalised international form. */
  phone: string;
}

/** True inside the desktop host. Kept in one place so the start-up checks can take it over. */
export function isDesktopHost(): boolean {
  if (typeof window === 'undefined') return false;
  const page = window as unknown as Record<string, unknown>;
  return page.__TAWINDO_DESKTOP__ === true || page.tawindoHost !== undefined;
}

interface ContactsManager {
  select(
    properties: ('name' | 'tel')[],
    options: { multiple: boolean },
  ): Promise<{ name?: string[]; tel?: string[] }[]>;
}

function contactsManager(): ContactsManager | undefined {
  if (typeof navigator === 'undefined') return undefined;
  const contacts = (navigator as Navigator & { contacts?: ContactsManager }).contacts;
  return contacts && typeof contacts.select === 'function' ? contacts : undefined;
}

/** Whether this runtime can pick a number from the phone book (never in the desktop host). */
export function canPickContacts(): boolean {
  return !isDesktopHost() && contactsManager() !== undefined;
}

/** One number from the browser's contact picker; none when cancelled, empty or failed. */
export async function pickContact(): Promise<PickedContact | null> {
  const contacts = contactsManager();
  if (!contacts || isDesktopHost()) return null;
  try {
    const [picked] = await contacts.select(['name', 'tel'], { multiple: false });
    const tel = picked?.tel?.[0];
    if (!tel) return null;
    return { name: picked.name?.[0] || null, phone: normalisePhone(tel) };
  } catch {
    return null;
  }
}

/** The phone-book button; renders nothing where contacts cannot be picked. */
export function ContactButton({ onPick }: { onPick: (contact: PickedContact) => void }) {
  const [busy, setBusy] = useState(false);
  if (!canPickContacts()) return null;
  const pick = async () => {
    setBusy(true);
    const contact = await pickContact();
    setBusy(false);
    if (contact) onPick(contact);
  };
  return (
    <button
      type="button"
      className="icon-button"
      title="Pick from phone book"
      aria-label="Pick from phone book"
      disabled={busy}
      onClick={() => void pick()}
    >
      <Icon name="contacts" decorative />
    </button>
  );
}
