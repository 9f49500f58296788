import { legalDocuments, type LegalDocument } from './documents';
import { sha256 } from './sha256';

// The document as compact JSON with its members in the fixed order id, title, accept, links,
// paragraphs; a paragraph's `h` only when it has a heading. JSON.stringify escapes exactly
// the quotation mark, the reverse solidus and control characters, as the fingerprint asks.
export function canonicalDocument(doc: LegalDocument): string {
  return JSON.stringify({
    id: doc.id,
    title: doc.title,
    accept: doc.accept,
    links: (doc.links ?? []).map((link) => ({ label: link.label, url: link.url })),
    paragraphs: doc.paragraphs.map((paragraph) =>
      paragraph.h === undefined ? { p: paragraph.p } : { h: paragraph.h, p: paragraph.p },
    ),
  });
}

const hex = (bytes: Uint8Array) => Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');

// 64 lowercase hexadecimal characters. Uses the web view's digest where it has one and the
// page's own SHA-256 otherwise, so the fingerprint is always there.
// Outside a secure context the web view has no `crypto.subtle`, whatever the types say.
const webDigest = (): SubtleCrypto | undefined => (globalThis as { crypto?: { subtle?: SubtleCrypto } }).crypto?.subtle;

export async function documentHash(doc: LegalDocument, subtle: SubtleCrypto | null = webDigest() ?? null): Promise<string> {
  const bytes = new TextEncoder().encode(canonicalDocument(doc));
  if (subtle !== null) {
    try {
      return hex(new Uint8Array(await subtle.digest('SHA-256', bytes)));
    } catch {
      // Falls through to the page's own digest.
    }
  }
  return hex(sha256(bytes));
}

export type DocumentHashes = Record<string, Record<string, string>>;

// Language → id → fingerprint, one document after the other.
export async function computeDocumentHashes(): Promise<DocumentHashes> {
  const hashes: DocumentHashes = {};
  for (const [lang, docs] of Object.entries(legalDocuments)) {
    const byId: Record<string, string> = {};
    for (const doc of docs) byId[doc.id] = await documentHash(doc);
    hashes[lang] = byId;
  }
  return hashes;
}
