// What a static server sends of the page's files: each as is, and compressed beforehand with
// gzip -9 and brotli -q 11. bench/web/page_figures.mjs prints it; tests/web/doc_figures_test.mjs
// holds docs/web.md to it.
import {readFile} from 'node:fs/promises';
import path from 'node:path';
import {constants, brotliCompressSync, gzipSync} from 'node:zlib';

// [label, [as is, gzip -9, br -q11]] for index.html, intro.js, intro.wasm, the three together
// and intro.html.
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
  for (const name of ['index.html', 'intro.js', 'intro.wasm']) {
    const figures = await sizes(name);
    figures.forEach((n, i) => (total[i] += n));
    rows.push([name, figures]);
  }
  rows.push(['the three', total]);
  rows.push(['intro.html', await sizes('intro.html')]);
  return rows;
}

// The rows as page_figures.mjs prints them, and docs/web.md shows them.
export function sizeTable(rows) {
  const line = (label, cells) => `${label.padEnd(14)} ${cells.map((c) => String(c).padStart(8)).join('')}`;
  return [line('bytes sent', ['as is', 'gzip -9', 'br -q11']),
          ...rows.map(([label, figures]) => line(label, figures))].join('\n');
}
