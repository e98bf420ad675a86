// Puts the page together as one file: index.html with the intro's JavaScript inside it and its
// WebAssembly embedded, gzip-compressed, through embedded_wasm.js, and without its manifest; its
// Content-Security-Policy allows those scripts by their hashes.
// Usage: node single_file.mjs INDEX_HTML EMBEDDED_WASM_JS INTRO_JS INTRO_WASM OUTPUT_HTML
import {readFileSync} from 'node:fs';
import {gzipSync} from 'node:zlib';

import {withPolicy, writePage} from './page_policy.mjs';

// `text` (of `file`) with its one `what` replaced by `by`.
function replaceOnce(file, what, by, text = readFileSync(file, 'utf8')) {
  const parts = text.split(what);
  if (parts.length !== 2) throw new Error(`${file}: "${what}" found ${parts.length - 1} times, not once`);
  return parts[0] + by + parts[1];
}
// A script element holding the JavaScript `js` of `file`.
function inlineScript(file, js) {
  if (/<\/script/i.test(js)) throw new Error(`${file}: holds "</script", which would end the element`);
  return `<script>\n${js.trimEnd()}\n</script>`;
}

const args = process.argv.slice(2);
if (args.length !== 5) {
  console.error('usage: node single_file.mjs INDEX_HTML EMBEDDED_WASM_JS INTRO_JS INTRO_WASM OUTPUT_HTML');
  process.exit(2);
}
const [indexHtml, loaderJs, introJs, introWasm, output] = args;
const manifestLink = '<link rel="manifest" href="intro.webmanifest">\n';
try {
  const wasm = gzipSync(readFileSync(introWasm), {level: 9}).toString('base64');
  const loader = replaceOnce(loaderJs, '@INTRO_WASM_GZIP_BASE64@', wasm);
  const scripts = [inlineScript(loaderJs, loader), inlineScript(introJs, readFileSync(introJs, 'utf8'))];
  const page = replaceOnce(indexHtml, '<script src="intro.js" defer></script>', scripts.join('\n'));
  // One file is no app: it has no manifest beside it (nor an offline worker, which the page
  // registers only where it has a manifest), and runs from the file system as it is.
  writePage(output, withPolicy(replaceOnce(indexHtml, manifestLink, '', page)));
} catch (error) {
  console.error(`single_file.mjs: ${error.message}`);
  process.exit(1);
}
