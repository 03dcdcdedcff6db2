import { useState, type MouseEvent } from 'react';
import { useApiClient } from '../api/api-context';
import { openOutside } from '../startup/open-outside';
import { Icon, type IconName } from '../widgets/icon';
import { HelpCentre } from './help-centre';
import { SUPPORT_CHANNELS, supportLinks } from './support-contacts';
import { openSupportConversation, type TeamConversation } from './team-chat-api';
import { TeamChatThread } from './team-chat-thread';
import './notifications.css';

const OPEN_FAILED = "Couldn't open the support chat — try again or use a channel below.";

function ContactLink({
  href,
  icon,
  title,
  line,
}: {
  href: string;
  icon: IconName;
  title: string;
  line: string;
}) {
  const open = (event: MouseEvent) => {
    event.preventDefault();
    openOutside(href);
  };
  return (
    <a className="tw-contact" href={href} target="_blank" rel="noreferrer" onClick={open}>
      <Icon name={icon} decorative />
      <span className="tw-contact-text">
        <span className="tw-contact-title">{title}</span>
        <span className="tw-contact-line">{line}</span>
      </span>
    </a>
  );
}

/** Support for every role view: the in-app chat, the contact channels and the help centre. */
export function SupportScreen() {
  const api = useApiClient();
  const [conversation, setConversation] = useState<TeamConversation | null>(null);
  const [opening, setOpening] = useState(false);
  const [failed, setFailed] = useState(false);
  const links = supportLinks(SUPPORT_CHANNELS);

  const openChat = async () => {
    setOpening(true);
    setFailed(false);
    try {
      setConversation(await openSupportConversation(api));
    } catch {
      setFailed(true);
    } finally {
      setOpening(false);
    }
  };

  if (conversation) {
    return (
      <TeamChatThread
        key={conversation.id}
        conversation={conversation}
        onBack={() => setConversation(null)}
        onRestart={async () => setConversation(await openSupportConversation(api))}
      />
    );
  }

  return (
    <div className="tw-support">
      <h2>Contact support</h2>
      <button
        type="button"
        className="tw-support-chat"
        disabled={opening}
        onClick={() => void openChat()}
      >
        <Icon name="support" decorative />
        <span className="tw-contact-text">
          <span className="tw-contact-title">Chat with Tawindo</span>
          <span className="tw-contact-line">@tawindo — in-app chat with our support admins</span>
        </span>
        <span className="tw-support-chat-go" aria-hidden="true">
          {opening ? '…' : <Icon name="arrow-right" decorative />}
        </span>
      </button>
      {failed ? (
        <p className="tw-error" role="alert">
          {OPEN_FAILED}
        </p>
      ) : null}
      <div className="tw-contacts">
        <ContactLink
          href={links.whatsapp}
          icon="chat"
          title="WhatsApp us"
          line="Fastest — chat with support"
        />
        <ContactLink href={links.phone} icon="call" title="Call us" line={SUPPORT_CHANNELS.phone} />
        <ContactLink
          href={links.email}
          icon="envelope"
          title="Email us"
          line={SUPPORT_CHANNELS.email}
        />
      </div>
      <p className="tw-support-note">
        The in-app chat reaches our support admins as @tawindo — you'll see the name of the admin
        helping you. WhatsApp, phone and email work too.
      </p>
      <h2>Help centre</h2>
      <HelpCentre />
    </div>
  );
}
