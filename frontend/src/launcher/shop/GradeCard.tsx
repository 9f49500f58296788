import { Check, LoaderCircle } from 'lucide-preact';
import { useI18n } from '../../i18n';
import { badgeOf, bannerOf } from './pictures';
import { accentsUpTo, bannerCount, bannerStyles, dateText, priceText, type Card } from './rules';

interface Props {
  card: Card;
  paidThisSeason: number;
  currency: string;
  player: string | null;
  buyDisabled: boolean;
  opening: boolean;
  onBuy: () => void;
}

export function GradeBadge({ grade, size = 28 }: { grade: string; size?: number }) {
  const src = badgeOf(grade);
  return src === undefined ? null : <img class="shop-badge" src={src} width={size} height={size} alt="" />;
}

// One grade of the season: its picture, price now, preview in game and perks.
export function GradeCard({ card, paidThisSeason, currency, player, buyDisabled, opening, onBuy }: Props) {
  const { bcp47, t } = useI18n();
  const { item, grade, owned, included, featured } = card;
  const label = t(`shop.grade.${grade.id}`);
  const price = (amount: number) => priceText(amount, currency, bcp47);
  const upgrading = paidThisSeason > 0 && owned === undefined && !included;
  const tierAccents = accentsUpTo(grade.tier);
  const tierStyles = bannerStyles.filter((style) => style.tier <= grade.tier);
  const classes = ['shop-card', 'glass', featured && 'featured', owned !== undefined && 'owned'].filter(Boolean).join(' ');

  return (
    <article class={classes} aria-labelledby={`shop-${item.id}`} style={{ '--grade': grade.colour, '--grade-name': grade.nameColour }}>
      <div class="shop-banner">
        <img src={bannerOf(grade.banner)} alt="" width={640} height={160} />
        {featured && <span class="ribbon">{t('shop.best')}</span>}
        {owned !== undefined && (
          <span class="ribbon ok">
            <Check size={14} aria-hidden="true" />
            {t('shop.active')}
          </span>
        )}
      </div>
      <div class="shop-title">
        <GradeBadge grade={grade.id} size={40} />
        <div>
          <span class="muted small">{t('shop.tier', { n: grade.tier })}</span>
          <h2 id={`shop-${item.id}`}>{label}</h2>
        </div>
      </div>
      <p class="shop-price">
        <b>{price(owned !== undefined || included ? item.price : card.upgradePrice)}</b>
        {upgrading ? (
          <>
            {' '}
            <s aria-label={t('shop.fullPrice', { p: price(item.price) })}>{price(item.price)}</s>{' '}
            <span class="muted small">{t('shop.upgrade', { c: price(paidThisSeason) })}</span>
          </>
        ) : (
          <span class="muted small">{` ${t('shop.perSeason')}`}</span>
        )}
      </p>
      <div class="shop-preview">
        <span class="muted small">{t('shop.preview.label')}</span>
        <span class="name-tag">
          <GradeBadge grade={grade.id} size={18} />
          <span style={{ color: grade.nameColour }}>{player ?? t('shop.preview.name')}</span>
        </span>
      </div>
      <ul class="shop-perks">
        {card.below !== undefined && (
          <li>
            <Check size={14} aria-hidden="true" />
            {t('shop.f.includes', { g: t(`shop.grade.${card.below.id}`) })}
          </li>
        )}
        <li>
          <Check size={14} aria-hidden="true" />
          <div>
            {t('shop.f.emblem', { g: label })}
            <div class="muted small">{t('shop.f.emblemWhere')}</div>
          </div>
        </li>
        <li>
          <Check size={14} aria-hidden="true" />
          <div>
            {t('shop.f.accents', { n: tierAccents.length })}
            <div class="swatches">
              {tierAccents.map((accent) => <span key={accent.key} class="swatch" style={{ background: accent.colour }} />)}
              <span class="muted small">{tierAccents.map((accent) => t(accent.key)).join(', ')}</span>
            </div>
          </div>
        </li>
        <li>
          <Check size={14} aria-hidden="true" />
          <div>
            {t('shop.f.banners', { n: bannerCount(grade.tier) })}
            <div class="thumbs">
              {tierStyles.map((style) => <img key={style.id} src={bannerOf(`${grade.id}-${style.id}`)} alt="" width={64} height={16} />)}
            </div>
          </div>
        </li>
      </ul>
      <div class="shop-foot">
        {owned !== undefined ? (
          <p class="owned-until">
            <Check size={16} aria-hidden="true" />
            {t('shop.owned', { d: dateText(owned.expiresAt, bcp47) })}
          </p>
        ) : (
          <button type="button" class="btn primary shop-buy" disabled={buyDisabled} onClick={onBuy}>
            {opening ? (
              <>
                <LoaderCircle class="spin" size={16} aria-hidden="true" />
                {t('shop.opening')}
              </>
            ) : included ? t('shop.included') : t('shop.buyGrade', { g: label })}
          </button>
        )}
      </div>
    </article>
  );
}
