// What a static server sends of the page's files: each as is, and compressed beforehand with
// gzip -9 and brotli -q 11. bench/web/page_figures.mjs prints it; tests/web/doc_figures_test.mjs
// holds docs/web.md to it.
import {readFile} from 'node:fs/promises';
import path from 'node:path';
import {constants, brotliCompressSync, gzipSync} from 'node:zlib';

// The page's own files, which make the show; then what makes the hosted page an app.
export const showFiles = ['index.html', 'intro.js', 'intro.wasm'];
export const appFiles = ['intro.webmanifest', 'service-worker.js', 'icon-192.png', 'icon-512.png'];

// [label, [as is, gzip -9, br -q11]] for index.html, intro.js, intro.wasm, the three together,
// the app's four files and the seven together, and intro.html.
export async function pageSizes(pageDir) {
  const sizes = async (name) => {
    const bytes = await readFile(path.join(pageDir, name));
    const brotli = brotliCompressSync(bytes, {
      params: {[constants.BROTLI_PARAM_QUALITY]: constants.BROTLI_MAX_QUALITY,
               [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length},
    });
    return [bytes.length, gzipSync(bytes, {level: 9}).length, brotli.length];
  };
  const rows = [], total = [0, 0, 0];
  const add = async (names, totalLabel) => {
    for (const name of names) {
      const figures = await sizes(name);
      figures.forEach((n, i) => (total[i] += n));
      rows.push([name, figures]);
    }
    rows.push([totalLabel, [...total]]);
  };
  await add(showFiles, 'the three');
  await add(appFiles, 'all seven');
  rows.push(['intro.html', await sizes('intro.html')]);
  return rows;
}

// The rows as page_figures.mjs prints them, and docs/web.md shows them.
export function sizeTable(rows) {
  const line = (label, cells) => `${label.padEnd(18)} ${cells.map((c) => String(c).padStart(8)).join('')}`;
  return [line('bytes sent', ['as is', 'gzip -9', 'br -q11']),
          ...rows.map(([label, figures]) => line(label, figures))].join('\n');
}

// The table of bytes sent in docs/web.md: from its heading to the end of its intro.html line.
export function tableIn(doc) {
  const start = doc.indexOf('bytes sent'), end = doc.indexOf('\n', doc.indexOf('\nintro.html', start) + 1);
  if (start < 0 || end < 0) throw new Error('docs/web.md has no table of bytes sent');
  return {start, end};
}

// The sentences of docs/web.md's first paragraph that round the sizes to KB.
export const roundedSizes = [
  /about \d+ KB together \(\d+ KB\s+sent gzip-compressed\)/,
  /an offline worker:\s+\d+ KB/,
  /`intro\.html` \(\d+ KB\)/,
];

// The text of docs/web.md with its figures of `rows` put in: the table of bytes sent, and the
// sizes its first paragraph rounds to KB.
export function withSizes(doc, rows) {
  const {start, end} = tableIn(doc);
  const kb = (bytes) => Math.round(bytes / 1000);
  const row = (label) => rows.find(([name]) => name === label)[1];
  const [three, threeGzip] = row('the three'), [seven] = row('all seven'), [single] = row('intro.html');
  const [together, app, oneFile] = roundedSizes;
  return (doc.slice(0, start) + sizeTable(rows) + doc.slice(end))
      .replace(together, `about ${kb(three)} KB together (${kb(threeGzip)} KB sent gzip-compressed)`)
      .replace(app, `an offline worker: ${kb(seven - three)} KB`)
      .replace(oneFile, `\`intro.html\` (${kb(single)} KB)`);
}

// node page_sizes.mjs PAGE_DIR DOCS_WEB_MD: puts the page's sizes into docs/web.md.
if (import.meta.url === `file://${process.argv[1]}`) {
  const {readFileSync, writeFileSync} = await import('node:fs');
  const [pageDir, docPath] = process.argv.slice(2);
  const doc = readFileSync(docPath, 'utf8');
  const updated = withSizes(doc, await pageSizes(pageDir));
  if (updated !== doc) writeFileSync(docPath, updated);
  console.log(updated === doc ? `${docPath}: the sizes were right` : `${docPath}: sizes updated`);
}
