// The page's Content-Security-Policy, written into the page as a <meta> element right after its
// charset: nothing may load or run but what the page needs. Its inline scripts and style sheets
// are allowed by their SHA-256 hashes, so the policy is made from the page as built.
// As a program: node page_policy.mjs INPUT_HTML OUTPUT_HTML  (index.html, beside intro.js and
// intro.wasm).
import {createHash} from 'node:crypto';
import {readFileSync, renameSync, writeFileSync} from 'node:fs';
import {fileURLToPath} from 'node:url';

// What the page needs: its scripts, a compile of its WebAssembly, a worker from a blob of its
// own script; the icon is a data: URL. Connections to its own site: the hosted page fetches
// intro.wasm, and Lighthouse reads robots.txt from inside the page, intro.html too.
const needs = {
  'default-src': ["'none'"],
  'script-src': ["'wasm-unsafe-eval'"],
  'worker-src': ['blob:'],
  'connect-src': ["'self'"],
  'img-src': ['data:'],
  'base-uri': ["'none'"],
  'form-action': ["'none'"],
};

// The policy for `html` with `also` ({directive: [sources]}) added: the hashes of its inline
// scripts and style sheets added to script-src and style-src.
export function pagePolicy(html, also = {}) {
  const hashes = (tag) => [...html.matchAll(new RegExp(`<${tag}>([^]*?)</${tag}>`, 'g'))].map(
      (m) => `'sha256-${createHash('sha256').update(m[1], 'utf8').digest('base64')}'`);
  const policy = {...needs};
  for (const [directive, sources] of Object.entries(also)) {
    policy[directive] = [...(policy[directive] ?? []), ...sources];
  }
  policy['script-src'] = [...policy['script-src'], ...hashes('script')];
  policy['style-src'] = hashes('style');
  return Object.entries(policy).filter(([, sources]) => sources.length)
      .map(([directive, sources]) => `${directive} ${sources.join(' ')}`).join('; ');
}

// `html` with its policy in a <meta> element after the charset's, before anything it governs.
export function withPolicy(html, also = {}) {
  const charset = '<meta charset="utf-8">\n';
  const parts = html.split(charset);
  if (parts.length !== 2) throw new Error(`"${charset.trim()}" found ${parts.length - 1} times, not once`);
  const meta = `<meta http-equiv="Content-Security-Policy" content="${pagePolicy(html, also)}">\n`;
  return parts[0] + charset + meta + parts[1];
}

// Written beside `output`, then moved into place: never a half-written page.
export function writePage(output, text) {
  writeFileSync(`${output}.part`, text);
  renameSync(`${output}.part`, output);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  if (args.length !== 2) {
    console.error('usage: node page_policy.mjs INPUT_HTML OUTPUT_HTML');
    process.exit(2);
  }
  try {
    // The hosted page's script comes from beside it, and so do its manifest, the manifest's
    // icons (which Chromium loads as the page's images) and its offline worker.
    const beside = {'script-src': ["'self'"], 'worker-src': ["'self'"], 'img-src': ["'self'"],
                    'manifest-src': ["'self'"]};
    writePage(args[1], withPolicy(readFileSync(args[0], 'utf8'), beside));
  } catch (error) {
    console.error(`page_policy.mjs: ${args[0]}: ${error.message}`);
    process.exit(1);
  }
}
