import { sparkHeight, sparkline, sparkWidth } from './optimization';

// The frame-rate curve over the target line, stretched to the card's width.
export function FpsSparkline({ history, target }: { history: readonly number[]; target: number }) {
  const { points, targetY } = sparkline(history, target);
  return (
    <svg class="live-spark" viewBox={`0 0 ${String(sparkWidth)} ${String(sparkHeight)}`} preserveAspectRatio="none"
      width="100%" height={sparkHeight} aria-hidden="true">
      <line class="target" x1="0" x2={sparkWidth} y1={targetY} y2={targetY} />
      {points !== null && <polyline class="curve" points={points} />}
    </svg>
  );
}
