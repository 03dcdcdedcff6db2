import { useState } from 'react';
import { useSession } from '../session/session-context';
import { readWord, writeText } from '../startup/stores';
import { Button } from '../widgets/button';
import { Card } from '../widgets/card';
import { Icon } from '../widgets/icon';
import { useSavedAddresses } from './settings-api';
import { nameMissing, promptStep, utcDay, type PromptStep } from './settings-rules';
import './settings.css';

export const PROMPT_SNOOZE_KEY = 'tw_profile_prompt_snoozed';

// The step whose button was pressed last, until the screen that handles it takes it.
let pendingTarget: PromptStep | null = null;

export function setPromptTarget(step: PromptStep | null): void {
  pendingTarget = step;
}

/** Whether `step` is the pending target, leaving it pending. */
export function isPromptTarget(step: PromptStep): boolean {
  return pendingTarget === step;
}

/** True when `step` was the pending target, which it then stops being. */
export function takePromptTarget(step: PromptStep): boolean {
  if (pendingTarget !== step) return false;
  pendingTarget = null;
  return true;
}

function snoozedToday(): boolean {
  return readWord('persistent', PROMPT_SNOOZE_KEY) === utcDay();
}

function hasAddress(data: unknown): boolean | undefined {
  return Array.isArray(data) ? data.length > 0 : undefined;
}

const STEPS = {
  name: {
    icon: 'user',
    title: 'Add your name',
    text: 'Your orders, receipts and hand-overs go out under it. Right now they only show your phone number.',
    button: 'Add my name',
  },
  address: {
    icon: 'home',
    title: 'Save your home address',
    text: 'Then checkout knows where to deliver, and a rider has somewhere to hand your order over.',
    button: 'Add my address',
  },
} as const;

/**
 * "Finish your account" on a role view's home: asks for a name, and customers for a home
 * address. `onOpen` opens the settings (name) or the address screen, which takes the target.
 */
export function ProfilePromptCard({ onOpen }: { onOpen: (step: PromptStep) => void }) {
  const { profile, role } = useSession();
  const [snoozed, setSnoozed] = useState(snoozedToday);
  // Addresses only matter once the name is there, and only for customers.
  const wantsAddresses = role === 'consumer' && profile !== null && !nameMissing(profile);
  const addresses = useSavedAddresses(wantsAddresses && !snoozed);
  const state = promptStep(profile, role, hasAddress(addresses.data));
  if (!state || snoozed) return null;
  const step = STEPS[state.step];

  const later = () => {
    writeText('persistent', PROMPT_SNOOZE_KEY, utcDay());
    setSnoozed(true);
  };

  return (
    <Card className="settings-prompt" role="region" aria-label="Finish your account">
      {state.count > 1 ? (
        <p className="settings-prompt-count">
          Finish your account · {state.index} of {state.count}
        </p>
      ) : null}
      <div className="settings-prompt-head">
        <Icon name={step.icon} decorative />
        <h3>{step.title}</h3>
      </div>
      <p>{step.text}</p>
      <div className="settings-actions">
        <Button
          onClick={() => {
            setPromptTarget(state.step);
            onOpen(state.step);
          }}
        >
          {step.button}
        </Button>
        <Button variant="ghost" onClick={later}>
          Later
        </Button>
      </div>
    </Card>
  );
}
