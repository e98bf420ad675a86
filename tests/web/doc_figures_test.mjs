// docs/web.md against the page as built: its table of bytes sent (bench/web/page_figures.sh
// prints the same) and the sizes its first paragraph gives, so that the page's figures cannot
// drift from the build. Where they differ, the message gives the table to put there.
// Usage: node doc_figures_test.mjs PAGE_DIR DOCS_WEB_MD
import assert from 'node:assert/strict';
import {readFile} from 'node:fs/promises';
import {test} from 'node:test';

import {pageSizes, sizeTable} from './page_sizes.mjs';

const [pageDir, docPath] = process.argv.slice(2);
const rows = await pageSizes(pageDir);
const doc = await readFile(docPath, 'utf8');
const sizeOf = (label) => rows.find(([name]) => name === label)[1];
const kb = (bytes) => Math.round(bytes / 1000);

test('docs/web.md gives the bytes the build sends', () => {
  const table = sizeTable(rows);
  const start = doc.indexOf('bytes sent');
  assert.ok(start >= 0, 'docs/web.md has no table of bytes sent');
  const shown = doc.slice(start, start + table.length);
  assert.equal(shown, table, `docs/web.md's table of bytes sent should read:\n${table}`);
});

test("docs/web.md's first paragraph rounds the same sizes", () => {
  const [three, threeGzip] = sizeOf('the three'), [single] = sizeOf('intro.html');
  const prose = doc.replace(/\s+/g, ' ');
  for (const phrase of [`about ${kb(three)} KB together (${kb(threeGzip)} KB sent gzip-compressed)`,
                        `\`intro.html\` (${kb(single)} KB)`]) {
    assert.ok(prose.includes(phrase), `docs/web.md should say "${phrase}"`);
  }
});
