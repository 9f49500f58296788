import { Copy, Map as MapIcon, MapPin } from 'lucide-preact';
import { useEffect, useState } from 'preact/hooks';
import { useI18n } from '../i18n';
import { usePicture } from './MediaParts';
import { dimensionKey, mapKey, positionKey, whereabouts, type Place } from './places';
import { useMedia } from './useChatMedia';

// A shared position on its map tile, with the player's distance and direction when they
// are in the same dimension.
export function PlaceCard({ place, sender, mapOn }: { place: Place; sender: string; mapOn: boolean }) {
  const { t } = useI18n();
  const media = useMedia();
  const [copied, setCopied] = useState(false);
  const key = positionKey(place);
  useEffect(() => {
    if (mapOn) media.requestMap(place);
  }, [mapOn, key]);

  const tile = media.state.media.get(`map:${mapKey(place)}`);
  const [tileData, tileBroken] = usePicture(tile?.data ?? null);
  const where = whereabouts(place, media.state.me);
  const waypoint = media.state.waypoints.get(key);
  const coordinates = `${String(place.x)} ${String(place.y)} ${String(place.z)}`;
  const dim = dimensionKey(place.dim);

  const copy = () => {
    navigator.clipboard.writeText(coordinates).then(
      () => {
        setCopied(true);
      },
      () => {
        setCopied(false);
      },
    );
  };

  return (
    <div class="chat-place">
      <div class="chat-place-map">
        {tileData !== null ? (
          <>
            <img src={tileData} alt="" draggable={false} onError={tileBroken} />
            {/* The pin and the player's mark belong to the tile: without one they would lie over the text. */}
            <span class={place.place ? 'chat-pin place' : 'chat-pin'} aria-hidden="true" />
            {where?.marker && (
              <span class="chat-me" aria-hidden="true" style={{ left: `${String(where.marker.left)}%`, top: `${String(where.marker.top)}%` }} />
            )}
          </>
        ) : (
          <span class="chat-place-wait">{t(tile !== undefined || !mapOn ? 'chat.mapUnknown' : 'chat.imageLoading')}</span>
        )}
      </div>
      <p class="chat-place-info">
        <MapPin size={14} aria-hidden="true" />
        <b>{coordinates}</b>
        {' · '}
        {dim === null ? place.dim : t(dim)}
      </p>
      {where && (
        <p class="chat-place-distance">
          {where.distance < 8
            ? t('chat.youAreHere')
            : t('chat.distance', { n: where.distance, dir: t(`chat.dir.${where.direction}`) })}
        </p>
      )}
      <div class="chat-place-actions">
        {mapOn && (
          <button type="button" onClick={() => {
            media.openMap(place);
          }}>
            <MapIcon size={14} aria-hidden="true" />
            {t('chat.openMap')}
          </button>
        )}
        {mapOn && (
          <button type="button" disabled={waypoint === true} onClick={() => {
            media.addWaypoint(place, sender);
          }}>
            {t(waypoint === undefined ? 'chat.waypoint' : waypoint ? 'chat.waypointAdded' : 'chat.waypointRefused')}
          </button>
        )}
        <button type="button" onClick={copy}>
          <Copy size={14} aria-hidden="true" />
          {t(copied ? 'chat.copied' : 'chat.copy')}
        </button>
      </div>
    </div>
  );
}
