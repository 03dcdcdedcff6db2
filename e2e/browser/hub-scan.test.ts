import { personas } from '../../sandbox/src/seed/personas';
import { hubParcels } from '../../sandbox/src/seed/scenarios/parcel-hubs';
import { qrCameraClip } from './fake-camera';
import { expect, signIn, test } from './fixtures';

const esther = personas.nodeOperator;
const [scanned, ...others] = hubParcels.onTruck;

// Chromium's fake camera plays a clip of the first parcel's label code; made before launch.
const clip = qrCameraClip(scanned);

test.use({
  viewport: { width: 800, height: 1000 },
  permissions: ['camera'],
  launchOptions: {
    executablePath: '/usr/bin/chromium',
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--use-fake-ui-for-media-stream',
      '--use-fake-device-for-media-stream',
      `--use-file-for-fake-video-capture=${clip}`,
    ],
  },
});

test('the hub marks a fleet parcel received by scanning its label with the camera', async ({
  page,
}) => {
  await page.goto('/');
  await signIn(page, esther.phone, esther.pin);
  await page.getByRole('button', { name: 'Incoming', exact: true }).click();
  await page.getByRole('button', { name: /Receive from fleet/ }).click();
  const sheet = page.getByRole('dialog', { name: 'Receive from fleet' });
  await sheet.getByLabel('Fleet vehicle').selectOption({ label: 'KCD 908M (truck)' });
  await expect(sheet.getByText('4 not checked')).toBeVisible();

  await sheet.getByRole('button', { name: 'Scan parcel labels' }).click();
  await expect(sheet.getByText(`${scanned} received.`)).toBeVisible();
  await expect(sheet.getByRole('button', { name: `${scanned}: received` })).toBeVisible();
  await expect(sheet.getByText('3 not checked')).toBeVisible();
  await sheet.getByRole('button', { name: 'Stop scanning' }).click();

  for (const code of others)
    await sheet.getByRole('button', { name: `${code}: not checked` }).click();
  await sheet.getByRole('button', { name: 'Receive 4 parcel(s)' }).click();
  await expect(
    page.getByRole('dialog', { name: 'Received' }).getByText('4 received into the node.'),
  ).toBeVisible();
});
