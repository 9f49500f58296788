import { describe, expect, it } from 'vitest';
import { canonicalDocument, computeDocumentHashes, documentHash } from './documentHash';
import { legalDocuments, type LegalDocument } from './documents';
import { sha256 } from './sha256';

// Escapes, accents, a slash, a control character, no links, a paragraph without heading.
const fixture: LegalDocument = {
  id: 'fixture',
  title: 'Règles « test »',
  accept: 'J\'accepte "tout" \\ / ok',
  paragraphs: [{ p: 'sans titre\tavec tab' }, { h: 'Titre', p: 'é/ü\n' }],
};
// Written out by hand and digested with sha256sum.
const fixtureJson = String.raw`{"id":"fixture","title":"Règles « test »","accept":"J'accepte \"tout\" \\ / ok","links":[],"paragraphs":[{"p":"sans titre\tavec tab"},{"h":"Titre","p":"é/ü\n"}]}`;
const fixtureDigest = 'f51b7388c5cb5efec03da2b4d3218df5e652e9f3fa42da3b69f7b5065c12a537';

describe('documentHash', () => {
  it('writes the fixed member order with an empty link list', () => {
    expect(canonicalDocument(fixture)).toBe(fixtureJson);
  });

  it('gives the same digest from the web view and from the page own SHA-256', async () => {
    expect(await documentHash(fixture)).toBe(fixtureDigest);
    expect(await documentHash(fixture, null)).toBe(fixtureDigest);
    const failing = { digest: () => Promise.reject(new Error('no digest')) } as unknown as SubtleCrypto;
    expect(await documentHash(fixture, failing)).toBe(fixtureDigest);
  });

  it('pads messages across block boundaries like the standard digest', async () => {
    const { createHash } = await import('node:crypto');
    for (const length of [0, 55, 56, 63, 64, 65, 1000]) {
      const bytes = new Uint8Array(length).map((_, i) => (i * 7 + 3) & 0xff);
      const ours = Buffer.from(sha256(bytes)).toString('hex');
      expect([length, ours]).toEqual([length, createHash('sha256').update(bytes).digest('hex')]);
    }
  });

  it('fingerprints every shipped document, one character changing one fingerprint', async () => {
    const hashes = await computeDocumentHashes();
    expect(Object.keys(hashes)).toEqual(['fr', 'en']);
    for (const lang of ['fr', 'en']) expect(Object.keys(hashes[lang] ?? {})).toEqual(['eula', 'cgu', 'privacy', 'rules']);
    const privacy = legalDocuments.fr?.[2];
    if (privacy === undefined) throw new Error('no French privacy document');
    const changed = { ...privacy, paragraphs: [{ ...privacy.paragraphs[0], p: `${privacy.paragraphs[0]?.p ?? ''}.` }, ...privacy.paragraphs.slice(1)] };
    expect(await documentHash(changed)).not.toBe(hashes.fr?.privacy);
  });

  it('opens every English document with the courtesy-translation paragraph', () => {
    for (const doc of legalDocuments.en ?? []) expect(doc.paragraphs[0]?.h).toBeUndefined();
    for (const doc of legalDocuments.en ?? []) expect(doc.paragraphs[0]?.p).toMatch(/French version prevails/);
  });
});
