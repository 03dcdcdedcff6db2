import { test as base, expect, type APIRequestContext, type Page } from '@playwright/test';
import { SANDBOX_URL } from '../e2e-settings';

export { expect };

/** The sandbox's test controls. */
export class SandboxControls {
  constructor(private readonly request: APIRequestContext) {}

  async reset(): Promise<void> {
    const answer = await this.request.post(`${SANDBOX_URL}/v1/_sandbox/reset`);
    expect(answer.ok(), 'the sandbox reset').toBe(true);
  }

  /** The last one-time code the sandbox "sent" to a phone. */
  async lastCode(phone: string): Promise<string> {
    const answer = await this.request.get(`${SANDBOX_URL}/v1/_sandbox/otp`, {
      params: { phone },
    });
    expect(answer.ok(), `a code for ${phone}`).toBe(true);
    const { data } = (await answer.json()) as { data: { code: string } };
    return data.code;
  }
}

// Every test starts from the seeded demo data.
export const test = base.extend<{ sandbox: SandboxControls }>({
  sandbox: [
    async ({ request }, use) => {
      const sandbox = new SandboxControls(request);
      await sandbox.reset();
      await use(sandbox);
    },
    { auto: true },
  ],
});

/** Types a Kenyan number into the phone-number input, without its dial code. */
export async function fillPhone(page: Page, international: string): Promise<void> {
  await page.getByLabel('Phone number').fill(international.replace(/^\+254/, '0'));
}

export async function signIn(page: Page, phone: string, pin: string): Promise<void> {
  await fillPhone(page, phone);
  await page.getByLabel('PIN', { exact: true }).fill(pin);
  await page.getByRole('button', { name: 'Sign in', exact: true }).click();
}

/** The session's keys in the client's persistent store. */
export function storedKeys(page: Page): Promise<Record<string, string | null>> {
  return page.evaluate(() => ({
    tokens: localStorage.getItem('tawindo.tokens'),
    profile: localStorage.getItem('tawindo.profile'),
    deviceId: localStorage.getItem('tw.device.id'),
  }));
}
