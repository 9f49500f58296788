import { defineConfig } from '@playwright/test';

// The built page in Debian's chromium, behind a fake host; no browser is downloaded.
// The preview server takes a free port, which it prints and the runner passes on to the
// workers as ORVANE_PAGE_PORT; a port set in ORVANE_PAGE_PORT beforehand is used instead.
const fixedPort = process.env.ORVANE_PAGE_PORT;

export default defineConfig({
  testDir: 'e2e',
  fullyParallel: false,
  workers: 2,
  reporter: 'list',
  use: {
    baseURL: `http://127.0.0.1:${process.env.ORVANE_PAGE_PORT ?? 'unknown'}`,
    viewport: { width: 1200, height: 686 },
    launchOptions: {
      executablePath: '/usr/bin/chromium',
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
    },
  },
  webServer: {
    command: `npx vite build --logLevel warn && npx vite preview --host 127.0.0.1 --port ${fixedPort ?? '0'} --strictPort`,
    wait: { stdout: /Local: +http:\/\/127\.0\.0\.1:(?<orvane_page_port>\d+)\// },
    reuseExistingServer: false,
    timeout: 120_000,
  },
});
