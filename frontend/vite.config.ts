/// <reference types="vitest/config" />
import { defineConfig } from 'vite';
import preact from '@preact/preset-vite';

// One module script and one style sheet, named name-<hash>.ext under /assets/: the native
// build embeds the output folder and derives the policy's script digest from it.
export default defineConfig({
  plugins: [preact()],
  base: '/',
  build: {
    target: 'es2022',
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rollupOptions: {
      output: {
        entryFileNames: 'assets/main-[hash].js',
        chunkFileNames: 'assets/[name]-[hash].js',
        assetFileNames: (info) => {
          const name = info.names[0] ?? '';
          if (name.endsWith('.css')) return 'assets/main-[hash][extname]';
          // The font package names its files HankenGrotesk_600SemiBold.ttf and so on.
          const font = /^HankenGrotesk_\d+(\w+)\.ttf$/.exec(name);
          if (font !== null) return `assets/HankenGrotesk-${font[1] ?? ''}-[hash][extname]`;
          return 'assets/[name]-[hash][extname]';
        },
      },
    },
  },
  test: {
    environment: 'jsdom',
    // The browser tests under e2e/ are Playwright's.
    include: ['src/**/*.test.{ts,tsx}'],
  },
});
