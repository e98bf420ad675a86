// The page's icons as an app, icon-SIZE.png, cut from a frame of the intro as the desktop's icons
// are: intro_app_icons (web/app_icons.cpp) runs the intro to the frame and scales the square by
// area, and this makes PNG images of what it gives.
// Usage: node app_icons.mjs INTRO_APP_ICONS_JS FRAME X Y WIDTH HEIGHT OUT_DIR SIZE...
import {execFileSync} from 'node:child_process';
import {mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import path from 'node:path';
import {deflateSync} from 'node:zlib';

import {writePage} from './page_policy.mjs';

// CRC-32 as PNG's chunks carry it (that of zlib and gzip).
const crcTable = Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xFFFFFFFF;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xFF] ^ (c >>> 8);
  return (c ^ 0xFFFFFFFF) >>> 0;
}

function chunk(type, body) {
  const typed = Buffer.concat([Buffer.from(type, 'latin1'), body]);
  const length = Buffer.alloc(4), crc = Buffer.alloc(4);
  length.writeUInt32BE(body.length);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([length, typed, crc]);
}

// An 8-bit RGB PNG of `rgb`, rows one after the other. A row the same as the one above (the
// icons are blocks of the frame's pixels, scaled up) goes as the difference to it, all zeros.
function rgbPng(width, height, rgb) {
  const stride = 3 * width, rows = [];
  for (let y = 0; y < height; ++y) {
    const row = rgb.subarray(y * stride, (y + 1) * stride);
    const above = y > 0 ? rgb.subarray((y - 1) * stride, y * stride) : null;
    if (above && Buffer.compare(row, above) === 0) {
      rows.push(Buffer.from([2]), Buffer.alloc(stride));
    } else {
      rows.push(Buffer.from([0]), row);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);  // 8 bits, RGB, deflate, filtered by row, not interlaced
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows), {level: 9})),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The picture of a binary PPM file as intro_app_icons writes it: "P6\nW H\n255\n" and RGB.
function readPpm(file) {
  const bytes = readFileSync(file);
  const header = /^P6\n(\d+) (\d+)\n255\n/.exec(bytes.toString('latin1', 0, 32));
  if (!header) throw new Error(`${file}: not a binary PPM image of 8-bit RGB`);
  const [width, height] = [Number(header[1]), Number(header[2])];
  const rgb = bytes.subarray(header[0].length);
  if (rgb.length !== 3 * width * height) throw new Error(`${file}: ${rgb.length} bytes of pixels`);
  return {width, height, rgb};
}

const args = process.argv.slice(2);
if (args.length < 8) {
  console.error('usage: node app_icons.mjs INTRO_APP_ICONS_JS FRAME X Y WIDTH HEIGHT OUT_DIR SIZE...');
  process.exit(2);
}
const [tool, frame, x, y, width, height, outDir, ...sizes] = args;
const scratch = mkdtempSync(path.join(tmpdir(), 'intro-app-icons-'));
try {
  const ppm = (size) => path.join(scratch, `icon-${size}.ppm`);
  execFileSync(process.execPath, [tool, frame, x, y, width, height, ...sizes.flatMap((s) => [s, ppm(s)])],
               {stdio: ['ignore', 'inherit', 'inherit']});
  for (const size of sizes) {
    const icon = readPpm(ppm(size));
    writePage(path.join(outDir, `icon-${size}.png`), rgbPng(icon.width, icon.height, icon.rgb));
  }
} catch (error) {
  console.error(`app_icons.mjs: ${error.message}`);
  process.exitCode = 1;
} finally {
  rmSync(scratch, {recursive: true, force: true});
}
