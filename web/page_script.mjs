// Puts intro.js together: the page's own script (page.js) and the machine, the intro's
// Emscripten output with web/machine.js in it, inside `runIntroMachine(Module, page)`, which
// runs it on the main thread or whose source starts a worker.
// Usage: node page_script.mjs PAGE_JS MACHINE_JS OUTPUT_JS
import {readFileSync, renameSync, writeFileSync} from 'node:fs';

const args = process.argv.slice(2);
if (args.length !== 3) {
  console.error('usage: node page_script.mjs PAGE_JS MACHINE_JS OUTPUT_JS');
  process.exit(2);
}
const [pageJs, machineJs, output] = args;
try {
  const machine = readFileSync(machineJs, 'utf8').trimEnd();
  const script = `${readFileSync(pageJs, 'utf8').trimEnd()}\n\n` +
                 `function runIntroMachine(Module, page) {\n${machine}\nreturn machine;\n}\n`;
  // Never a half-written script: written beside it, then moved into place.
  writeFileSync(`${output}.part`, script);
  renameSync(`${output}.part`, output);
} catch (error) {
  console.error(`page_script.mjs: ${error.message}`);
  process.exit(1);
}
