import type { ComponentChildren, RefObject } from 'preact';
import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import { CreditsDialog } from '../credits/CreditsDialog';
import { ErrorBoundary } from '../launcher/ErrorBoundary';
import { ModalOverlay } from '../launcher/ModalOverlay';
import { exitProcess, openUrl } from '../hostApi';
import { useI18n } from '../i18n';
import { LanguageSwitch } from '../LanguageControls';
import { documentsFor, type LegalDocument } from './documents';

// How close to its end, in pixels, the text must be scrolled to unlock its checkbox.
const unlockSlack = 8;

type Props =
  | { mode: 'accept'; busy: boolean; onAccept: (tickedAt: number[]) => void }
  | { mode: 'read'; initialTab?: number; onClose: () => void };

function DocumentText({ doc }: { doc: LegalDocument }) {
  return (
    <>
      {doc.paragraphs.map((paragraph, i) => (
        <div key={i}>
          {paragraph.h !== undefined && <h3>{paragraph.h}</h3>}
          <p>{paragraph.p}</p>
        </div>
      ))}
      {doc.links !== undefined && doc.links.length > 0 && (
        <div class="legal-links">
          {doc.links.map((link) => (
            <button key={link.url} type="button" class="link" onClick={() => void openUrl(link.url).catch(() => undefined)}>
              {`${link.label} ↗`}
            </button>
          ))}
        </div>
      )}
    </>
  );
}

// The gate's documents fill the window under the title bar, which stays in reach; read
// again from the settings, they are a modal dialog over the page.
function Frame({ props, panel, children }: { props: Props; panel: RefObject<HTMLDivElement>; children: ComponentChildren }) {
  return props.mode === 'read' ? (
    <ModalOverlay class="legal" labelledBy="legal-title" first={panel} onClose={props.onClose}>
      {children}
    </ModalOverlay>
  ) : (
    <div class="legal" role="dialog" aria-modal="true" aria-labelledby="legal-title">
      {children}
    </div>
  );
}

export function LegalDialog(props: Props) {
  const { lang, t } = useI18n();
  const docs = documentsFor(lang);
  const last = docs.length - 1;
  const [current, setCurrent] = useState(() => Math.min(props.mode === 'read' ? (props.initialTab ?? 0) : 0, last));
  const [unlocked, setUnlocked] = useState<boolean[]>(() => docs.map(() => false));
  const [tickedAt, setTickedAt] = useState<number[]>(() => docs.map(() => 0));
  const [creditsOpen, setCreditsOpen] = useState(false);
  const panel = useRef<HTMLDivElement>(null);
  const doc = docs[current] ?? docs[0];

  const checkScrolled = () => {
    const el = panel.current;
    if (el === null) return;
    if (el.scrollHeight - el.scrollTop - el.clientHeight <= unlockSlack) {
      setUnlocked((old) => (old[current] === true ? old : old.map((value, i) => value || i === current)));
    }
  };

  useLayoutEffect(() => {
    if (panel.current !== null) panel.current.scrollTop = 0;
    checkScrolled();
  }, [current, lang]);

  if (doc === undefined) return null;
  const ticked = (i: number) => (tickedAt[i] ?? 0) > 0;
  const isUnlocked = unlocked[current] === true;

  // Next and Back put the keyboard on the new text: the button pressed may turn disabled,
  // or (Back on the second document) into Decline, which a second Enter would press.
  const step = (index: number) => {
    setCurrent(index);
    panel.current?.focus();
  };

  const tick = (on: boolean) => {
    setTickedAt((old) => old.map((value, i) => (i === current ? (on ? Date.now() : 0) : value)));
  };

  const frame = (
    <Frame props={props} panel={panel}>
      <div class="legal-box glass">
        <div class="legal-head">
          <h2 id="legal-title">{t(props.mode === 'accept' ? 'legal.titleAccept' : 'legal.titleRead')}</h2>
          <LanguageSwitch />
        </div>
        {props.mode === 'accept' ? (
          <>
            <p class="muted">{t('legal.intro', { n: docs.length })}</p>
            <ol class="legal-steps" aria-label={t('legal.steps')}>
              {docs.map((step, i) => (
                <li key={step.id} class={[i === current && 'on', ticked(i) && 'done'].filter(Boolean).join(' ') || undefined}>
                  <span class="legal-mark">{ticked(i) ? '✓' : String(i + 1)}</span>
                  {step.title}
                </li>
              ))}
            </ol>
          </>
        ) : (
          <div class="legal-tabs" role="tablist">
            {docs.map((tab, i) => (
              <button key={tab.id} type="button" role="tab" aria-selected={i === current} class={i === current ? 'on' : undefined}
                onClick={() => { setCurrent(i); }}>
                {tab.title}
              </button>
            ))}
          </div>
        )}
        <div class="legal-text" role="tabpanel" tabIndex={0} ref={panel} onScroll={checkScrolled}>
          <DocumentText doc={doc} />
        </div>
        <p class="muted small">
          <button type="button" class="link" onClick={() => { setCreditsOpen(true); }}>
            {t('legal.creditsLink')}
          </button>
          {` ${t('legal.creditsHelp')}`}
        </p>
        {props.mode === 'accept' ? (
          <>
            <label class={isUnlocked ? 'legal-check' : 'legal-check locked'}>
              <input type="checkbox" disabled={!isUnlocked} checked={ticked(current)}
                onChange={(event) => { tick(event.currentTarget.checked); }} />
              <span>{isUnlocked ? doc.accept : t('legal.locked')}</span>
            </label>
            <div class="legal-actions">
              {current === 0 ? (
                <button type="button" disabled={props.busy} onClick={() => void exitProcess(0).catch(() => undefined)}>
                  {t('legal.refuse')}
                </button>
              ) : (
                <button type="button" disabled={props.busy} onClick={() => { step(current - 1); }}>
                  {t('legal.back')}
                </button>
              )}
              <span class="sp" />
              <span class="muted">{t('legal.step', { i: current + 1, n: docs.length })}</span>
              {current === last ? (
                <button type="button" class="primary" disabled={props.busy || !docs.every((_, i) => ticked(i))}
                  onClick={() => { props.onAccept([...tickedAt]); }}>
                  {t('legal.acceptContinue')}
                </button>
              ) : (
                <button type="button" class="primary" disabled={!ticked(current)} onClick={() => { step(current + 1); }}>
                  {t('legal.next')}
                </button>
              )}
            </div>
          </>
        ) : (
          <div class="legal-actions">
            <span class="sp" />
            <button type="button" class="primary" onClick={props.onClose}>
              {t('legal.close')}
            </button>
          </div>
        )}
      </div>
    </Frame>
  );
  // The credits open beside the documents, not inside them: each modal dialog keeps its own
  // elements, and the documents' are out of reach while the credits show.
  return (
    <>
      {frame}
      {creditsOpen && (
        <ErrorBoundary>
          <CreditsDialog onClose={() => { setCreditsOpen(false); }} />
        </ErrorBoundary>
      )}
    </>
  );
}
