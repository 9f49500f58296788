import { useEffect, useState } from 'preact/hooks';
import { operatorDomain } from '../pageCommands';

// The operator's web domain, asked of the core once for the life of the page; null until it
// answers, and when it cannot (no link is opened meanwhile).
let asked: Promise<string | null> | undefined;

export function domainOnce(): Promise<string | null> {
  asked ??= operatorDomain().then(
    (domain) => (typeof domain === 'string' && domain !== '' ? domain : null),
    () => {
      asked = undefined;
      return null;
    },
  );
  return asked;
}

export function useOperatorDomain(): string | null {
  const [domain, setDomain] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    void domainOnce().then((found) => { if (current) setDomain(found); });
    return () => { current = false; };
  }, []);
  return domain;
}
