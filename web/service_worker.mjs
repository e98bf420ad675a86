// Writes the page's offline worker, service-worker.js, beside the page's files: web/
// service_worker.js with the files it keeps and the build they are, a hash of their names and
// content, put in. The same files make the same worker; any change makes a new one, which
// replaces the old one and its cache in the browsers that have it.
// As a program: node service_worker.mjs SERVICE_WORKER_JS PAGE_DIR
import {createHash} from 'node:crypto';
import {readFileSync} from 'node:fs';
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import {writePage} from './page_policy.mjs';

// What the worker keeps: the page and what it loads, its manifest and the manifest's icons.
export const keptFiles = ['index.html', 'intro.js', 'intro.wasm', 'intro.webmanifest',
                          'icon-192.png', 'icon-512.png'];

// The build of the page in `pageDir`: 16 hex digits of the SHA-256 of its kept files.
export function pageBuild(pageDir) {
  const hash = createHash('sha256');
  for (const file of keptFiles) {
    const bytes = readFileSync(path.join(pageDir, file));
    hash.update(`${file}\0${bytes.length}\0`).update(bytes);
  }
  return hash.digest('hex').slice(0, 16);
}

// The text of the worker `template` for the page in `pageDir`.
export function serviceWorker(template, pageDir) {
  const put = (text, what, by) => {
    const parts = text.split(what);
    if (parts.length !== 2) throw new Error(`"${what}" found ${parts.length - 1} times, not once`);
    return parts[0] + by + parts[1];
  };
  const files = keptFiles.map((file) => `'${file}'`).join(', ');
  return put(put(template, '/* @FILES@ */', files), '@BUILD@', pageBuild(pageDir));
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  if (args.length !== 2) {
    console.error('usage: node service_worker.mjs SERVICE_WORKER_JS PAGE_DIR');
    process.exit(2);
  }
  try {
    const [template, pageDir] = args;
    writePage(path.join(pageDir, 'service-worker.js'), serviceWorker(readFileSync(template, 'utf8'), pageDir));
  } catch (error) {
    console.error(`service_worker.mjs: ${error.message}`);
    process.exit(1);
  }
}
