// For intro.html, the page in one file: the intro's WebAssembly comes out of the page itself,
// gzip-compressed and in base64, instead of from an intro.wasm beside it, which a browser does
// not load for a page opened from the file system. Resolves to its bytes.
function introWasm() {
  var compressed = Uint8Array.from(atob('@INTRO_WASM_GZIP_BASE64@'), function (c) {
    return c.charCodeAt(0);
  });
  var wasm = new Blob([compressed]).stream().pipeThrough(new DecompressionStream('gzip'));
  return new Response(wasm).arrayBuffer();
}
