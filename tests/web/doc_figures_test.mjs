// docs/web.md against the page as built: its table of bytes sent (bench/web/page_figures.sh
// prints the same) and the sizes its first paragraph rounds to KB, so that the page's figures
// cannot drift from the build. `node tests/web/page_sizes.mjs build-web docs/web.md` puts
// them in.
//
// The files as built are the same bytes wherever Debian's Emscripten builds them; what zlib
// makes of them is not: gzip's sizes, intro.html, which carries intro.wasm compressed, and the
// PNG icons change by a few bytes from one Node.js to the next. Those are held within 1%, or
// 8 bytes for a file as small as the manifest.
// Usage: node doc_figures_test.mjs PAGE_DIR DOCS_WEB_MD
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {test} from 'node:test';

import {appFiles, pageSizes, roundedSizes, showFiles, sizeTable, tableIn, withSizes} from './page_sizes.mjs';

const [pageDir, docPath] = process.argv.slice(2);

// The doc's table, [label, [as is, gzip -9, br -q11]] each row, and the KB of its first
// paragraph, in order.
function figures(doc) {
  const {start, end} = tableIn(doc);
  const table = doc.slice(doc.indexOf('\n', start) + 1, end).split('\n').map((line) => {
    const [, label, ...cells] = /^(.*?)\s+(\d+)\s+(\d+)\s+(\d+)$/.exec(line) ?? [line];
    return [label, cells.map(Number)];
  });
  const kb = roundedSizes.flatMap((pattern) => (doc.match(pattern)?.[0].match(/\d+/g) ?? []).map(Number));
  return {table, kb};
}

test('docs/web.md gives the sizes of the page as built', async () => {
  const doc = await readFile(docPath, 'utf8');
  const rows = await pageSizes(pageDir);
  const wanted = figures(withSizes(doc, rows)), given = figures(doc);
  const hint = `docs/web.md's sizes are not the build's (${sizeTable(rows)}): ` +
               '`node tests/web/page_sizes.mjs build-web docs/web.md` puts them in';
  assert.deepEqual(given.table.map(([label]) => label), wanted.table.map(([label]) => label), hint);
  // Of the files as they are, the PNG icons alone are compressed by zlib.
  const exact = [...showFiles, ...appFiles.filter((name) => !name.endsWith('.png'))];
  given.table.forEach(([label, cells], row) => {
    cells.forEach((n, i) => {
      const built = wanted.table[row][1][i];
      assert.ok(i === 0 && exact.includes(label) ? n === built : Math.abs(n - built) <= Math.max(built / 100, 8),
                `${label}: ${n}, built ${built}; ${hint}`);
    });
  });
  assert.equal(given.kb.length, wanted.kb.length, hint);
  given.kb.forEach((n, i) => assert.ok(Math.abs(n - wanted.kb[i]) <= 1, hint));
});
