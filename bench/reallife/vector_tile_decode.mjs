// Decodes vector tiles with @mapbox/vector-tile (every layer, every feature's properties and
// geometry) and prints {"meanNs": …, "bestNs": …, "features": …, "points": …, "runs": …} for
// one pass over all files (the mean and the fastest of the runs). Usage:
// node vector_tile_decode.mjs runs file…
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const root = process.env.PM_NODE_MODULES;
const peer = createRequire(path.join(root, 'noop.js'));
const { VectorTile } = await import(pathToFileURL(peer.resolve('@mapbox/vector-tile')));
const { PbfReader } = await import(pathToFileURL(peer.resolve('pbf')));

const runs = Number(process.argv[2]);
const tiles = process.argv.slice(3).map((f) => readFileSync(f));

function pass() {
  let features = 0, points = 0;
  for (const bytes of tiles) {
    const tile = new VectorTile(new PbfReader(bytes));
    for (const name in tile.layers) {
      const layer = tile.layers[name];
      for (let i = 0; i < layer.length; i++) {
        const f = layer.feature(i);
        for (const ring of f.loadGeometry()) points += ring.length;
        if (f.properties) features++; // built with the feature, as the reader does
      }
    }
  }
  return { features, points };
}

let counts = pass();
for (let i = 0; i < 2; ++i) counts = pass(); // warm up the JIT
let total = 0, best = Infinity;
for (let i = 0; i < runs; ++i) {
  const t0 = process.hrtime.bigint();
  pass();
  const ns = Number(process.hrtime.bigint() - t0);
  total += ns;
  best = Math.min(best, ns);
}
process.stdout.write(JSON.stringify({ meanNs: total / runs, bestNs: best, ...counts, runs }));
