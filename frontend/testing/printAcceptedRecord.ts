// Prints an acceptance of the French documents as "legal.json" holds it, for
// bench/page-startup, which starts the launcher past the legal gate.
//   vite-node testing/printAcceptedRecord.ts
import { acceptedRecord } from './legalRecord';

process.stdout.write(`${JSON.stringify(acceptedRecord('fr'))}\n`);
