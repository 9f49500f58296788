import { ImagePlus, Reply, Send } from 'lucide-preact';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'preact/hooks';
import type { RefObject } from 'preact';
import { useI18n } from '../i18n';
import { bridgeSend } from '../tools/bridge';
import { tabAfterKey } from '../tabKeys';
import { conversationLabel, sendStep, unreadText } from './chatRules';
import type { ChatEntry, Conversation } from './chatTypes';
import { LogActionsContext, type LogActions, type OpenMenu } from './logActions';
import { MessageLog } from './MessageLog';
import { PhotoPicker } from './PhotoPicker';
import { ChatMediaContext, useChatMedia } from './useChatMedia';

export const copiedNoticeMs = 1500;
// Closer than this to the end, the log follows new messages.
const stickPx = 40;

interface Props {
  tabs: Conversation[];
  maxLength: number;
  self: string;
  mapOn: boolean;
  vanished: boolean;
}

// The conversations as tabs, the shown one's messages and the form that writes to it.
export function ConversationBody({ tabs, maxLength, self, mapOn, vanished }: Props) {
  const { t } = useI18n();
  const media = useChatMedia();
  const [shownId, setShownId] = useState(() => tabs[0]?.id ?? -1);
  const [typed, setTyped] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [copied, setCopied] = useState(false);
  const [vanishStep, setVanishStep] = useState(0);
  const [replying, setReplying] = useState<ChatEntry | null>(null);
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const stick = useRef(true);
  const logRef = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout>>();

  const shown = tabs.find((tab) => tab.id === shownId) ?? tabs[0];
  const shownRef = useRef(shown);
  shownRef.current = shown;
  const messages = shown?.messages ?? [];
  const lastId = messages[messages.length - 1]?.id;

  // Where the log last moved itself to its end: the scroll event of that move may come after
  // the content grew again, and says nothing of the player's wish.
  const followedTo = useRef<number | null>(null);
  const scrollToEnd = () => {
    const log = logRef.current;
    if (!stick.current || log === null) return;
    log.scrollTop = log.scrollHeight;
    followedTo.current = log.scrollTop;
  };

  useEffect(() => {
    media.requestIcons();
  }, []);

  // The game learns which conversation the player reads while the window has the focus.
  const sendOpen = () => {
    const current = shownRef.current;
    if (current !== undefined) void bridgeSend('chat', { op: 'open', id: current.id });
  };
  useEffect(() => {
    if (document.hasFocus()) sendOpen();
  }, [shown?.id, lastId]);
  useEffect(() => {
    window.addEventListener('focus', sendOpen);
    return () => {
      window.removeEventListener('focus', sendOpen);
      clearTimeout(copiedTimer.current);
    };
  }, []);

  useLayoutEffect(scrollToEnd, [shown?.id, lastId]);
  useFollowLayout(logRef, scrollToEnd, shown !== undefined);

  const logActions = useMemo<LogActions>(
    () => ({
      toggleMenu: (id, kind) => {
        setMenu((open) => (open?.id === id && open.kind === kind ? null : { id, kind }));
      },
      closeMenu: () => {
        setMenu(null);
      },
      reply: (message) => {
        setReplying(message);
        inputRef.current?.focus();
      },
      copy: (text) => {
        navigator.clipboard.writeText(text).then(
          () => {
            setCopied(true);
            clearTimeout(copiedTimer.current);
            copiedTimer.current = setTimeout(() => {
              setCopied(false);
            }, copiedNoticeMs);
          },
          () => undefined,
        );
      },
      quote: (id) => {
        const row = logRef.current?.querySelector(`#chat-msg-${String(id)}`);
        if (!(row instanceof HTMLElement)) return;
        row.scrollIntoView({ behavior: 'smooth', block: 'center' });
        // Restarts the animation: the class goes, the style is read again, the class comes back.
        row.classList.remove('flash');
        row.getBoundingClientRect();
        row.classList.add('flash');
      },
      imageLoaded: scrollToEnd,
    }),
    [],
  );

  if (shown === undefined) return null;
  const label = conversationLabel(shown, t);

  const show = (id: number) => {
    setShownId(id);
    stick.current = true;
    setError(null);
    setVanishStep(0);
    setReplying(null);
    setMenu(null);
  };

  const onTabKey = (event: KeyboardEvent, index: number) => {
    const next = tabAfterKey(event.key, index, tabs.length);
    const tab = next === null ? undefined : tabs[next];
    if (tab === undefined) return;
    event.preventDefault();
    show(tab.id);
    document.getElementById(`chat-tab-${String(tab.id)}`)?.focus();
  };

  const send = (confirmed: boolean) => {
    setVanishStep(0);
    const payload = { op: 'send', id: shown.id, text: typed.trim(), confirmed, replyTo: replying?.id ?? 0 };
    void bridgeSend('chat', payload).then((sent) => {
      if (sent) {
        setTyped('');
        setReplying(null);
        setError(null);
        stick.current = true;
      } else {
        setError('chat.sendFailed');
      }
    });
  };

  const submit = (event: Event) => {
    event.preventDefault();
    const step = sendStep(typed, vanished, shown.kind);
    if (step === 'command') setError('chat.noCommands');
    else if (step === 'confirm') setVanishStep(1);
    else if (step === 'send') send(false);
  };

  const sharePhoto = (name: string) => {
    void media.sharePhoto(shown.id, name).then((sent) => {
      if (!sent) setError('chat.sendFailed');
    });
  };

  return (
    <ChatMediaContext.Provider value={media}>
      <LogActionsContext.Provider value={logActions}>
        <div class="chat">
          <div class="chat-tabs" role="tablist" aria-label={t('chat.tabs')}>
            {tabs.map((tab, index) => {
              const selected = tab.id === shown.id;
              const unread = tab.unread ?? 0;
              return (
                <button key={tab.id} type="button" role="tab" id={`chat-tab-${String(tab.id)}`} aria-selected={selected}
                  tabIndex={selected ? 0 : -1} onClick={() => {
                    show(tab.id);
                  }}
                  onKeyDown={(event) => {
                    onTabKey(event, index);
                  }}>
                  {conversationLabel(tab, t)}
                  {!selected && unread > 0 && (
                    <span class="chat-unread" aria-label={t('chat.unread', { n: unread })} title={t('chat.unread', { n: unread })}>
                      {unreadText(unread)}
                    </span>
                  )}
                </button>
              );
            })}
          </div>
          {vanished && (
            <p class="chat-vanish" role="status">
              {t('chat.vanishBanner')}
            </p>
          )}
          <div class="chat-log" id="chat-log" role="log" aria-labelledby={`chat-tab-${String(shown.id)}`} tabIndex={0} ref={logRef}
            onScroll={() => {
              const log = logRef.current;
              if (log === null) return;
              if (followedTo.current !== null && Math.abs(log.scrollTop - followedTo.current) < 1) return;
              followedTo.current = null;
              stick.current = log.scrollHeight - log.scrollTop - log.clientHeight < stickPx;
            }}>
            {messages.length === 0 ? (
              <p class="muted chat-none">{t('chat.noMessages')}</p>
            ) : (
              <MessageLog messages={messages} showNames={shown.kind !== 'dm'} self={self} mapOn={mapOn} menu={menu} />
            )}
          </div>
          {pickerOpen && (
            <PhotoPicker to={label} onChoose={sharePhoto} onClose={() => {
              setPickerOpen(false);
            }} />
          )}
          {copied && (
            <p class="chat-copied" role="status">
              {t('chat.messageCopied')}
            </p>
          )}
          {vanishStep > 0 && (
            <VanishConfirm step={vanishStep} onCancel={() => {
              setVanishStep(0);
            }} onNext={() => {
              if (vanishStep === 1) setVanishStep(2);
              else send(true);
            }} />
          )}
          {replying !== null && (
            <div class="chat-replying" role="status">
              <Reply size={14} aria-hidden="true" />
              <span>{t('chat.replyingTo', { name: replying.mine ? t('chat.me') : replying.from })}</span>
              <button type="button" class="link" onClick={() => {
                setReplying(null);
              }}>
                {t('chat.replyCancel')}
              </button>
            </div>
          )}
          <form class="chat-compose" onSubmit={submit}>
            <button type="button" class="chat-attach live-icon" aria-label={t('chat.photos')} title={t('chat.photos')}
              aria-expanded={pickerOpen} aria-controls="chat-photos" onClick={() => {
                if (!pickerOpen) media.loadPhotos();
                setPickerOpen(!pickerOpen);
              }}>
              <ImagePlus size={16} aria-hidden="true" />
            </button>
            <label for="chat-input" class="sr-only">
              {t('chat.placeholder', { to: label })}
            </label>
            <input id="chat-input" type="text" ref={inputRef} value={typed} placeholder={t('chat.placeholder', { to: label })}
              autocomplete="off" maxLength={maxLength} aria-describedby={error === null ? undefined : 'chat-error'}
              onInput={(event) => {
                setTyped(event.currentTarget.value.slice(0, maxLength));
                setVanishStep(0);
              }}
              onKeyDown={(event) => {
                if (event.key === 'Escape' && replying !== null) {
                  event.preventDefault();
                  setReplying(null);
                }
              }} />
            <button type="submit" class="primary live-icon" aria-label={t('chat.send')} title={t('chat.send')} disabled={typed.trim() === ''}>
              <Send size={16} aria-hidden="true" />
            </button>
            {error !== null && (
              <p id="chat-error" class="chat-error" role="alert">
                {t(error)}
              </p>
            )}
          </form>
        </div>
      </LogActionsContext.Provider>
    </ChatMediaContext.Provider>
  );
}

// While the player is at the end, the log stays there when its rows change size after they
// were drawn (a font or a picture arriving, a row measured again), not only when a message
// arrives: the newest message is never left cut at the bottom.
// `follow` moves the log to its end when the player is there; it reads only refs.
function useFollowLayout(logRef: RefObject<HTMLElement>, follow: () => void, shown: boolean) {
  useEffect(() => {
    const log = logRef.current;
    if (!shown || log === null) return undefined;
    const sizes = new ResizeObserver(follow);
    sizes.observe(log);
    for (const row of log.children) sizes.observe(row);
    const rows = new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.removedNodes) if (node instanceof Element) sizes.unobserve(node);
        for (const node of record.addedNodes) if (node instanceof Element) sizes.observe(node);
      }
    });
    rows.observe(log, { childList: true });
    return () => {
      rows.disconnect();
      sizes.disconnect();
    };
  }, [shown]);
}

function VanishConfirm({ step, onCancel, onNext }: { step: number; onCancel: () => void; onNext: () => void }) {
  const { t } = useI18n();
  const primary = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    primary.current?.focus();
  }, [step]);
  return (
    <div class="chat-vanish-confirm" role="alertdialog" aria-labelledby="chat-vanish-text">
      <p id="chat-vanish-text">{t(step === 1 ? 'chat.vanishConfirm1' : 'chat.vanishConfirm2')}</p>
      <div class="row end">
        <button type="button" onClick={onCancel}>
          {t('chat.vanishCancel')}
        </button>
        <button type="button" ref={primary} class={step === 1 ? 'primary' : 'danger'} onClick={onNext}>
          {t(step === 1 ? 'chat.vanishContinue' : 'chat.vanishSend')}
        </button>
      </div>
    </div>
  );
}
