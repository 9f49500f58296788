import { computeDocumentHashes } from '../src/legal/documentHash';
import { legalVersion } from '../src/legal/documents';

export const hashes = await computeDocumentHashes();

// A stored acceptance of every document of `language` as the page ships them, in the form
// legal_status gives and "legal.json" holds.
export function acceptedRecord(language: 'fr' | 'en') {
  const own = hashes[language] ?? {};
  return {
    version: legalVersion,
    accepted_at: 1_790_000_000,
    install_id: '0123456789abcdef0123456789abcdef',
    language,
    documents: Object.entries(own).map(([id, sha256]) => ({ id, sha256, accepted_at: 1_790_000_000 })),
  };
}
