// docs/web.md against the page as built: its table of bytes sent (bench/web/page_figures.sh
// prints the same) and the sizes its first paragraph rounds to KB, so that the page's figures
// cannot drift from the build. `node tests/web/page_sizes.mjs build-web docs/web.md` puts
// them in.
//
// The files as built are the same bytes wherever Debian's Emscripten builds them; what zlib
// makes of them is not: gzip's sizes, and intro.html, which carries intro.wasm compressed,
// change by a few bytes from one Node.js to the next. Those are held within 1%.
// Usage: node doc_figures_test.mjs PAGE_DIR DOCS_WEB_MD
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {test} from 'node:test';

import {pageSizes, sizeTable, withSizes} from './page_sizes.mjs';

const [pageDir, docPath] = process.argv.slice(2);

// The numbers of the doc's table and first paragraph, in order.
function figures(doc) {
  const start = doc.indexOf('\n', doc.indexOf('bytes sent'));  // past the heading's "gzip -9"
  const end = doc.indexOf('\n', doc.indexOf('intro.html', start));
  const numbers = (text) => (text?.match(/\d+/g) ?? []).map(Number);
  const kb = [/about \d+ KB together \(\d+ KB\s+sent/, /`intro\.html` \(\d+ KB\)/]
                 .flatMap((pattern) => numbers(doc.match(pattern)?.[0]));
  return {table: numbers(doc.slice(start, end)), kb};
}

test('docs/web.md gives the sizes of the page as built', async () => {
  const doc = await readFile(docPath, 'utf8');
  const rows = await pageSizes(pageDir);
  const wanted = figures(withSizes(doc, rows)), given = figures(doc);
  const hint = `docs/web.md's sizes are not the build's (${sizeTable(rows)}): ` +
               '`node tests/web/page_sizes.mjs build-web docs/web.md` puts them in';
  assert.equal(given.table.length, wanted.table.length, hint);
  given.table.forEach((n, i) => {
    const built = wanted.table[i];
    const exact = i % 3 === 0 && i < 9;  // index.html, intro.js and intro.wasm as they are
    assert.ok(exact ? n === built : Math.abs(n - built) <= built / 100, hint);
  });
  assert.equal(given.kb.length, wanted.kb.length, hint);
  given.kb.forEach((n, i) => assert.ok(Math.abs(n - wanted.kb[i]) <= 1, hint));
});
