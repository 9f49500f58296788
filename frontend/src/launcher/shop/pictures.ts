// The shop's pictures: the three badges inside the script as data addresses, the twelve
// banners as built files beside it.
const badges = import.meta.glob<string>('../../assets/shop/badge_*.png', { eager: true, query: '?inline', import: 'default' });
const banners = import.meta.glob<string>('../../assets/shop/banner_*.png', { eager: true, import: 'default' });

export const badgeOf = (grade: string): string | undefined => badges[`../../assets/shop/badge_${grade}.png`];

// `name`: grade and style, "kestrum-carres".
export const bannerOf = (name: string): string | undefined => banners[`../../assets/shop/banner_${name}.png`];
