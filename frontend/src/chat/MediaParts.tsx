import { useCallback, useEffect, useState } from 'preact/hooks';
import { useI18n } from '../i18n';
import { avatarHue, initialOf } from './chatRules';
import type { ChatEntry } from './chatTypes';
import { useLogActions } from './logActions';
import { useMedia } from './useChatMedia';

// A picture posted in the conversation, asked for once by its media key.
export function ImageBlock({ mediaKey, from }: { mediaKey: string; from: string }) {
  const { t } = useI18n();
  const media = useMedia();
  const log = useLogActions();
  useEffect(() => {
    media.requestImage(mediaKey);
  }, [mediaKey]);
  const entry = media.state.media.get(`image:${mediaKey}`);
  const [data, broken] = usePicture(entry?.data ?? null);
  return (
    <div class="chat-image">
      {data !== null ? (
        <img src={data} alt={t('chat.imageAlt', { from })} onLoad={log.imageLoaded} onError={broken} />
      ) : (
        <span class="chat-image-wait">{t(entry !== undefined ? 'chat.imageFailed' : 'chat.imageLoading')}</span>
      )}
    </div>
  );
}

// A picture the game sent, and what its element calls when the bytes inside the data: URL do
// not decode: from then on that picture reads as null, as if the game had sent none.
export function usePicture(data: string | null): [string | null, () => void] {
  const [broken, setBroken] = useState<string | null>(null);
  const markBroken = useCallback(() => {
    setBroken(data);
  }, [data]);
  return [data !== null && data !== broken ? data : null, markBroken];
}

// The face of another player's group: their avatar, else their initial on a colour of
// their name.
export function Avatar({ message }: { message: ChatEntry }) {
  const media = useMedia();
  const uuid = typeof message.uuid === 'string' && message.uuid !== '' ? message.uuid : null;
  useEffect(() => {
    if (uuid !== null) media.requestAvatar(uuid);
  }, [uuid]);
  const [picture, broken] = usePicture((uuid === null ? null : media.state.avatars.get(uuid)) ?? null);
  if (picture !== null) return <img class="chat-avatar face" src={picture} alt="" draggable={false} onError={broken} />;
  return (
    <span class="chat-avatar" aria-hidden="true" style={{ background: `hsl(${String(avatarHue(message.from))}, 45%, 38%)` }}>
      {initialOf(message.from)}
    </span>
  );
}

export const plusOne = 'orvane:plus_one';

export function ReactionGlyph({ item }: { item: string }) {
  const media = useMedia();
  if (item === plusOne) return <b class="chat-plus-one">+1</b>;
  const data = media.state.icons.find((icon) => icon.item === item)?.data;
  return data ? <img class="chat-glyph" src={data} alt="" draggable={false} /> : null;
}
