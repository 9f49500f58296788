// A chat text cut into bold runs and mentions; everything stays text.

export interface TextPiece {
  text: string;
  bold: boolean;
  // The name after "@" when the piece is a mention.
  mention?: string;
  mine?: boolean;
}

const boldRun = /(\*\*[^*]+\*\*)/;
const isBold = /^\*\*[^*]+\*\*$/;
const mentionRun = /(@[A-Za-z0-9_]{2,16})/;
const isMention = /^@[A-Za-z0-9_]{2,16}$/;

export function formatText(text: string, self: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  const me = self.toLowerCase();
  for (const run of text.split(boldRun)) {
    if (run === '') continue;
    const bold = isBold.test(run);
    const inner = bold ? run.slice(2, -2) : run;
    for (const part of inner.split(mentionRun)) {
      if (part === '') continue;
      if (isMention.test(part)) {
        const name = part.slice(1);
        pieces.push({ text: part, bold, mention: name, mine: me !== '' && name.toLowerCase() === me });
      } else {
        pieces.push({ text: part, bold });
      }
    }
  }
  return pieces;
}
