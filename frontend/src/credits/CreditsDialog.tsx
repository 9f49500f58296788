import { useId, useMemo, useRef, useState } from 'preact/hooks';
import { openUrl } from '../hostApi';
import { useI18n } from '../i18n';
import { ModalOverlay } from '../launcher/ModalOverlay';
import { credits, type CreditsEntry } from './creditsList';
import { nextSort, searchRows, sortRows, type Sort, type SortKey } from './rules';
import './credits.css';

const open = (url: string) => () => { openUrl(url).catch(() => undefined); };

function Row({ row }: { row: CreditsEntry }) {
  const { loc, t } = useI18n();
  const license = loc(row.license);
  const note = loc(row.note);
  return (
    <tr>
      <th scope="row">
        <span class="credits-name">{row.name}</span>
        {row.own === true && <span class="credits-badge">Tarnwell</span>}
        <div class="muted small">{row.authors.join(', ')}</div>
      </th>
      <td>
        {row.licenseUrl !== undefined && row.licenseUrl !== null ? (
          <button type="button" class="link" onClick={open(row.licenseUrl)}>{`${license} ↗`}</button>
        ) : (
          <b>{license}</b>
        )}
        {note !== '' && <div class="muted small">{note}</div>}
      </td>
      <td class="credits-links">
        <div>
          {row.page !== undefined && row.page !== '' && (
            <button type="button" class="link" aria-label={t('credits.pageOf', { name: row.name })} onClick={open(row.page)}>
              {t('credits.page')}
            </button>
          )}
          {row.source !== undefined && row.source !== null && row.source !== '' && (
            <button type="button" class="link" aria-label={t('credits.sourceOf', { name: row.name })} onClick={open(row.source)}>
              {t('credits.source')}
            </button>
          )}
        </div>
      </td>
    </tr>
  );
}

// The pack's components with their authors and licences, searchable and sortable; data
// built into the page, links opened in the browser.
export function CreditsDialog({ onClose }: { onClose: () => void }) {
  const { bcp47, loc, t } = useI18n();
  const [query, setQuery] = useState('');
  const [sort, setSort] = useState<Sort>({ key: 'name', ascending: true });
  const searchId = useId();
  const search = useRef<HTMLInputElement>(null);
  const all = useMemo(() => [...credits.own.entries, ...credits.mods], []);
  const rows = useMemo(() => sortRows(searchRows(all, query, loc), sort, loc, bcp47), [all, query, sort, loc, bcp47]);

  const heading = (key: SortKey, label: string) => {
    const sorted = sort.key === key;
    return (
      <th scope="col" aria-sort={sorted ? (sort.ascending ? 'ascending' : 'descending') : undefined}>
        <button type="button" class="credits-sort" onClick={() => { setSort(nextSort(sort, key)); }}>
          {label}
          {sorted && (sort.ascending ? ' ▲' : ' ▼')}
        </button>
      </th>
    );
  };

  return (
    <ModalOverlay class="legal credits" labelledBy="credits-title" first={search} onClose={onClose}>
      <div class="legal-box glass credits-box">
        <div class="credits-head">
          <h2 id="credits-title">{t('credits.title')}</h2>
          <span class="muted" role="status" aria-live="polite">{`${String(rows.length)} / ${String(all.length)}`}</span>
          <span class="sp" />
          <label class="sr-only" for={searchId}>
            {t('credits.searchLabel')}
          </label>
          <input id={searchId} ref={search} type="search" class="credits-search" autocomplete="off" placeholder={t('credits.search')}
            value={query} onInput={(event) => { setQuery(event.currentTarget.value); }} />
        </div>
        <p class="muted small">
          {`${loc(credits.intro)} ${t('credits.summary', {
            date: credits.generated,
            third: credits.mods.length,
            own: credits.own.entries.length,
            mc: credits.minecraft,
            nf: credits.neoforge,
          })}`}
        </p>
        <div class="credits-scroll" tabIndex={0} role="region" aria-label={t('credits.region')}>
          <table class="credits-table">
            <thead>
              <tr>
                {heading('name', t('credits.colMod'))}
                {heading('license', t('credits.colLicense'))}
                <th scope="col">{t('credits.colLinks')}</th>
              </tr>
            </thead>
            <tbody>
              {rows.length === 0 ? (
                <tr>
                  <td colSpan={3} class="muted">{t('credits.empty', { q: query })}</td>
                </tr>
              ) : (
                rows.map((row) => <Row key={row.name} row={row} />)
              )}
            </tbody>
          </table>
        </div>
        <div class="legal-actions">
          <span class="sp" />
          <button type="button" class="primary" onClick={onClose}>
            {t('legal.close')}
          </button>
        </div>
      </div>
    </ModalOverlay>
  );
}
