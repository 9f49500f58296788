// The tab a key moves to in a list of `count` tabs: the arrows step round (the up and down
// arrows too in a list laid out vertically), Home and End go to the ends; null for any other key.
export function tabAfterKey(key: string, index: number, count: number, vertical = false): number | null {
  switch (key) {
    case 'ArrowDown':
      return vertical ? (index + 1) % count : null;
    case 'ArrowUp':
      return vertical ? (index - 1 + count) % count : null;
    case 'ArrowRight':
      return (index + 1) % count;
    case 'ArrowLeft':
      return (index - 1 + count) % count;
    case 'Home':
      return 0;
    case 'End':
      return count - 1;
    default:
      return null;
  }
}
