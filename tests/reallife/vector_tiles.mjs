// Makes vector tiles from GeoJSON with geojson-vt and vt-pbf and decodes them again with
// @mapbox/vector-tile, as an independent peer of the scenery's tile reader.
//
//   node vector_tiles.mjs make OUT     writes OUT/<name>.mvt and OUT/<name>.json (the decode)
//   node vector_tiles.mjs decode FILE  prints the decode of one tile as JSON
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

// The peers live in the test peers' node_modules (PM_NODE_MODULES or NODE_PATH).
const root = process.env.PM_NODE_MODULES || process.env.NODE_PATH;
const peer = createRequire(path.join(root, 'noop.js'));
const load = async (name) => import(pathToFileURL(peer.resolve(name)));
const GeojsonVT = (await load('geojson-vt')).default;
const vtpbf = (await load('vt-pbf')).default;
const { PbfReader } = await load('pbf');
const { VectorTile } = await load('@mapbox/vector-tile');

function decode(bytes) {
  const tile = new VectorTile(new PbfReader(bytes));
  const layers = [];
  for (const name of Object.keys(tile.layers)) {
    const layer = tile.layers[name];
    const features = [];
    for (let i = 0; i < layer.length; i++) {
      const f = layer.feature(i);
      const props = {};
      for (const [k, v] of Object.entries(f.properties)) props[k] = v;
      features.push({
        type: f.type,
        properties: props,
        geometry: f.loadGeometry().map((ring) => ring.map((p) => [p.x, p.y])),
      });
    }
    layers.push({ name, extent: layer.extent, features });
  }
  return { layers };
}

// A tile of Hamburg's south-west at zoom 14.
const z = 14, x = 8637, y = 5297;
function lonOf(tx) { return tx / 2 ** z * 360 - 180; }
function latOf(ty) { const n = Math.PI * (1 - 2 * ty / 2 ** z); return Math.atan(Math.sinh(n)) * 180 / Math.PI; }
function at(fx, fy) { return [lonOf(x + fx), latOf(y + fy)]; }

function square(cx, cy, r) {
  return [at(cx - r, cy - r), at(cx - r, cy + r), at(cx + r, cy + r), at(cx + r, cy - r), at(cx - r, cy - r)];
}

function random(seed) {
  let s = seed >>> 0;
  return () => { s = (s * 1664525 + 1013904223) >>> 0; return s / 2 ** 32; };
}

function collections() {
  const rnd = random(7);
  const buildings = [];
  for (let i = 0; i < 60; i++) {
    const cx = 0.1 + 0.8 * rnd(), cy = 0.1 + 0.8 * rnd(), r = 0.004 + 0.01 * rnd();
    buildings.push({ type: 'Feature', properties: { render_height: Math.round(rnd() * 40), render_min_height: 0,
      colour: '#a0b0c0', hide_3d: i % 17 === 0, name: 'Haus ' + i }, geometry: { type: 'Polygon', coordinates: [square(cx, cy, r)] } });
  }
  // A courtyard building: an outer ring and a hole.
  buildings.push({ type: 'Feature', properties: { render_height: 12.5 }, geometry: { type: 'Polygon',
    coordinates: [square(0.5, 0.5, 0.05), square(0.5, 0.5, 0.02).reverse()] } });
  const roads = [];
  for (let i = 0; i < 25; i++) {
    const pts = [];
    let fx = rnd(), fy = rnd();
    for (let k = 0; k < 12; k++) { pts.push(at(fx, fy)); fx += (rnd() - 0.5) * 0.1; fy += (rnd() - 0.5) * 0.1; }
    const properties = { class: ['primary', 'secondary', 'minor', 'path'][i % 4], surface: 'paved', layer: i % 3, oneway: i % 2 === 1 };
    if (i % 9 === 0) properties.brunnel = 'bridge';
    else if (i % 11 === 0) properties.brunnel = 'tunnel';
    roads.push({ type: 'Feature', properties, geometry: { type: 'LineString', coordinates: pts } });
  }
  roads.push({ type: 'Feature', properties: { class: 'track' }, geometry: { type: 'MultiLineString',
    coordinates: [[at(0.2, 0.2), at(0.3, 0.25)], [at(0.6, 0.6), at(0.7, 0.62), at(0.8, 0.7)]] } });
  const water = [{ type: 'Feature', properties: { class: 'lake', intermittent: 0, ratio: 0.25 }, geometry: { type: 'MultiPolygon',
    coordinates: [[square(0.3, 0.7, 0.08)], [square(0.75, 0.25, 0.05), square(0.75, 0.25, 0.01).reverse()]] } }];
  const poi = [
    { type: 'Feature', properties: { class: 'tree' }, geometry: { type: 'Point', coordinates: at(0.4, 0.4) } },
    { type: 'Feature', properties: { class: 'park', subclass: 'tree' }, geometry: { type: 'MultiPoint', coordinates: [at(0.45, 0.4), at(0.5, 0.41), at(0.52, 0.43)] } },
    { type: 'Feature', properties: { class: 'cafe', name: 'Café am See', rank: -3 }, geometry: { type: 'Point', coordinates: at(0.61, 0.33) } },
  ];
  const roadsOther = [{ type: 'Feature', properties: { class: 'motorway' }, geometry: { type: 'LineString', coordinates: [at(0, 0.5), at(1, 0.5)] } }];
  return { building: buildings, transportation: roads, water, poi, roads: roadsOther };
}

function make(out) {
  fs.mkdirSync(out, { recursive: true });
  const layers = {};
  for (const [name, features] of Object.entries(collections())) {
    const index = new GeojsonVT({ type: 'FeatureCollection', features }, { maxZoom: z, indexMaxZoom: z, extent: 4096, buffer: 64, tolerance: 0 });
    layers[name] = index.getTile(z, x, y) || { features: [] };
  }
  const bytes = vtpbf.fromGeojsonVt(layers, { version: 2, extent: 4096 });
  const tiles = { hamburg: bytes };
  // Single layers too, for a reader that must pass through each alone.
  for (const name of Object.keys(layers)) tiles['only-' + name] = vtpbf.fromGeojsonVt({ [name]: layers[name] }, { version: 2 });
  for (const [name, b] of Object.entries(tiles)) {
    fs.writeFileSync(path.join(out, name + '.mvt'), b);
    fs.writeFileSync(path.join(out, name + '.json'), JSON.stringify({ zoom: z, x, y, ...decode(b) }));
  }
}

const [mode, arg] = process.argv.slice(2);
if (mode === 'make') make(arg);
else if (mode === 'decode') process.stdout.write(JSON.stringify(decode(fs.readFileSync(arg))));
else { process.stderr.write('usage: vector_tiles.mjs make OUT | decode FILE\n'); process.exit(64); }
