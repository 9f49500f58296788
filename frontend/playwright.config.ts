import { defineConfig } from '@playwright/test';

// The built page in Debian's chromium, behind a fake host; no browser is downloaded.
// ORVANE_PAGE_PORT moves the preview server when several checkouts test at once.
const port = Number(process.env.ORVANE_PAGE_PORT ?? 4179);

export default defineConfig({
  testDir: 'e2e',
  fullyParallel: false,
  workers: 2,
  reporter: 'list',
  use: {
    baseURL: `http://127.0.0.1:${String(port)}`,
    viewport: { width: 1200, height: 686 },
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
    },
  },
  webServer: {
    command: `npx vite build --logLevel warn && npx vite preview --host 127.0.0.1 --port ${String(port)} --strictPort`,
    url: `http://127.0.0.1:${String(port)}/`,
    reuseExistingServer: false,
    timeout: 120_000,
  },
});
