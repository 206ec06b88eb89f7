// Makes terrarium height tiles with pngjs, a PNG encoder independent of the reader.
//
//   node terrarium_tiles.mjs OUT   writes OUT/<name>.png
//
// The pixel at column x, row y is (x, y, (x * 7 + y * 3) & 255), except the first row's four
// fixed heights: (128, 0, 0) 0 m, (0, 0, 0) -32768 m, (255, 255, 255) 32767.99609375 m,
// (127, 255, 128) -0.5 m.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const root = process.env.PM_NODE_MODULES || process.env.NODE_PATH;
const peer = createRequire(path.join(root, 'noop.js'));
const { PNG } = await import(pathToFileURL(peer.resolve('pngjs')));

const fixed = [[128, 0, 0], [0, 0, 0], [255, 255, 255], [127, 255, 128]];

function image(width, height, alpha) {
  const png = new PNG({ width, height });
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 4;
      const rgb = y === 0 && x < 4 ? fixed[x] : [x & 255, y & 255, (x * 7 + y * 3) & 255];
      png.data[i] = rgb[0]; png.data[i + 1] = rgb[1]; png.data[i + 2] = rgb[2];
      png.data[i + 3] = alpha ? (x + y) & 255 : 255;
    }
  }
  return png;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, body) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(body.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
  return Buffer.concat([head, body, crc]);
}
// A chunk put right after IHDR (8-byte signature + 25-byte IHDR chunk).
function withChunk(png, type, body) {
  return Buffer.concat([png.subarray(0, 33), chunk(type, body), png.subarray(33)]);
}

const out = process.argv[2];
fs.mkdirSync(out, { recursive: true });
const write = (name, bytes) => fs.writeFileSync(path.join(out, name + '.png'), bytes);
const rgb = PNG.sync.write(image(256, 256, false), { colorType: 2 });
write('rgb', rgb);
write('rgba', PNG.sync.write(image(256, 256, true), { colorType: 6 }));
const gamma = Buffer.alloc(4);
gamma.writeUInt32BE(100000, 0); // a file gamma of 1.0: a reader that applied it would move every sample
write('gamma', withChunk(rgb, 'gAMA', gamma));
write('srgb', withChunk(rgb, 'sRGB', Buffer.from([0])));
write('wide', PNG.sync.write(image(512, 512, false), { colorType: 2 }));
write('short', PNG.sync.write(image(256, 255, false), { colorType: 2 }));
