import { useState, type ReactNode } from 'react';
import { Button } from '../../core/widgets/button';
import { Field } from '../../core/widgets/field';
import { Sheet } from '../../core/widgets/sheet';
import { TextInput } from '../../core/widgets/text-input';
import type { PaperWidth } from './escpos-receipt';
import {
  DEFAULT_PRINTER_PORT,
  paperLabel,
  printerPort,
  sameTarget,
  targetDisplayName,
  type PrinterTarget,
} from './printer-settings';
import type { TillPrinterService } from './use-till-printer';
import './printing.css';

export interface PrinterSettingsSheetProps {
  open: boolean;
  onClose: () => void;
  printer: TillPrinterService;
}

/** Where the till's receipts print, the paper width, and a test of both printer and drawer. */
export function PrinterSettingsSheet({ open, onClose, printer }: PrinterSettingsSheetProps) {
  return (
    <Sheet open={open} title="Receipt printer" onClose={onClose} className="tw-printer-sheet">
      <PrinterSettings printer={printer} />
    </Sheet>
  );
}

function Choice({
  chosen,
  onChoose,
  title,
  note,
}: {
  chosen: boolean;
  onChoose: () => void;
  title: ReactNode;
  note?: ReactNode;
}) {
  return (
    <button
      type="button"
      role="radio"
      aria-checked={chosen}
      className={`tw-printer-choice${chosen ? ' is-chosen' : ''}`}
      onClick={onChoose}
    >
      <span className="tw-printer-choice-title">{title}</span>
      {note ? <span className="tw-printer-choice-note">{note}</span> : null}
    </button>
  );
}

type Running = 'test' | 'drawer' | null;

function PrinterSettings({ printer }: { printer: TillPrinterService }) {
  const { target, inDesktopHost } = printer;
  const opened = target.kind === 'network' ? target : null;
  const [address, setAddress] = useState(opened?.host ?? '');
  const [port, setPort] = useState(opened ? String(opened.port) : String(DEFAULT_PRINTER_PORT));
  const [running, setRunning] = useState<Running>(null);
  const [success, setSuccess] = useState<string | null>(null);

  const choose = (next: PrinterTarget) => {
    setSuccess(null);
    printer.setTarget(next);
  };

  const run = async (which: 'test' | 'drawer') => {
    setRunning(which);
    setSuccess(null);
    const outcome = which === 'test' ? await printer.testPrint() : await printer.openDrawer();
    setRunning(null);
    if (outcome.ok) {
      setSuccess(
        which === 'test'
          ? 'Sent. Paper should be coming out now.'
          : 'Sent. The drawer should have opened.',
      );
    }
  };

  const trimmedAddress = address.trim();
  const usingThis = target.kind === 'network' && target.host.trim() === trimmedAddress;
  const dialogChosen = target.kind === 'dialog';

  return (
    <div className="tw-printer-settings">
      {printer.lastError ? (
        <p role="alert" className="tw-printer-error">
          {printer.lastError}
        </p>
      ) : null}
      {success ? (
        <p role="status" className="tw-printer-success">
          {success}
        </p>
      ) : null}

      {!inDesktopHost ? (
        <p className="tw-printer-note">
          This counter is running in a browser, which can only print through this computer’s own
          print dialog. For a thermal printer and a cash drawer, install the Tawindo counter app.
        </p>
      ) : null}

      <h3>Where receipts print</h3>
      <div role="radiogroup" aria-label="Where receipts print" className="tw-printer-choices">
        <Choice
          chosen={dialogChosen}
          onChoose={() => choose({ kind: 'dialog' })}
          title="This computer's print dialog"
          note="Any printer, but you pick it every time — and no cash drawer."
        />
        {inDesktopHost
          ? printer.printers.map((name) => (
              <Choice
                key={name}
                chosen={sameTarget(target, { kind: 'system', name })}
                onChoose={() => choose({ kind: 'system', name })}
                title={name}
                note="Plugged into this machine. Prints straight through, and opens the drawer."
              />
            ))
          : null}
      </div>
      {inDesktopHost ? (
        <Button
          variant="ghost"
          busy={printer.scanning}
          busyText="Looking…"
          onClick={() => void printer.refreshPrinters()}
        >
          Look again for printers
        </Button>
      ) : null}

      {inDesktopHost ? (
        <section
          className={`tw-printer-network${target.kind === 'network' ? ' is-chosen' : ''}`}
          aria-label="A printer on the network"
        >
          <h3>A printer on the network</h3>
          <p className="tw-printer-note">
            Most Ethernet and Wi-Fi receipt printers listen on port {DEFAULT_PRINTER_PORT}. Its
            address is on the self-test page the printer prints when you hold its feed button while
            switching it on.
          </p>
          <div className="tw-printer-address">
            <Field label="Address">
              <TextInput
                value={address}
                placeholder="192.168.1.50"
                autoComplete="off"
                spellCheck={false}
                onChange={(event) => setAddress(event.target.value)}
              />
            </Field>
            <Field label="Port">
              <TextInput
                value={port}
                inputMode="numeric"
                onChange={(event) => setPort(event.target.value.replace(/\D/g, ''))}
              />
            </Field>
          </div>
          <Button
            disabled={trimmedAddress === ''}
            onClick={() =>
              choose({ kind: 'network', host: trimmedAddress, port: printerPort(port) })
            }
          >
            {usingThis ? `Using ${targetDisplayName(target)}` : 'Use this printer'}
          </Button>
        </section>
      ) : null}

      <h3>Paper</h3>
      <div role="radiogroup" aria-label="Paper" className="tw-printer-paper">
        {([48, 32] as PaperWidth[]).map((width) => (
          <Choice
            key={width}
            chosen={printer.width === width}
            onChoose={() => printer.setWidth(width)}
            title={paperLabel(width)}
          />
        ))}
      </div>

      <div className="tw-printer-tests">
        <Button
          variant="ghost"
          disabled={running !== null}
          busy={running === 'test'}
          busyText="Sending…"
          onClick={() => void run('test')}
        >
          Test print
        </Button>
        <Button
          variant="ghost"
          disabled={running !== null || dialogChosen}
          busy={running === 'drawer'}
          busyText="Sending…"
          title={dialogChosen ? 'Pick a printer above first' : undefined}
          onClick={() => void run('drawer')}
        >
          Test drawer
        </Button>
      </div>
      {dialogChosen ? (
        <>
          <p className="tw-printer-hint">Pick a printer above first</p>
          <p className="tw-printer-note">
            The cash drawer opens on a pulse sent to the receipt printer, so it needs one of the
            direct choices above.
          </p>
        </>
      ) : null}
    </div>
  );
}
