#!/usr/bin/env node
// Writes the world outline that the world map draws (src/reallife/Land.json) from Natural Earth's
// 1:110m land polygons (public domain), as redistributed by the world-atlas package:
// a JSON array of polygons, each an array of [longitude, latitude] points in degrees.
// Only outer rings are kept (the map fills each polygon; lakes stay land at this scale). The map is
// flat, so rings that cross the 180th meridian are cut there, and the ring around the south pole
// is closed along the map's bottom edge.
// Usage, from the repository root: node tools/land/make-land.mjs [output]
import { readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, '../npm/package.json'));
const topojson = require('topojson-client');
const topology = JSON.parse(readFileSync(require.resolve('world-atlas/land-110m.json'), 'utf8'));

const land = topojson.feature(topology, topology.objects.land);
const geometries = land.type === 'FeatureCollection' ? land.features.map((f) => f.geometry) : [land.geometry];
const round = (v) => Math.round(v * 100) / 100;

// Longitudes made continuous along the ring (no jumps of more than 180 degrees).
function unwrap(ring) {
  const out = [];
  for (const [lon, lat] of ring) {
    let x = lon;
    if (out.length) {
      const prev = out[out.length - 1][0];
      while (x - prev > 180) x -= 360;
      while (prev - x > 180) x += 360;
    }
    out.push([x, lat]);
  }
  return out;
}

// Keeps the part of a ring on one side of the meridian x = edge (Sutherland–Hodgman).
function clip(ring, edge, keepBelow) {
  const inside = (p) => (keepBelow ? p[0] <= edge : p[0] >= edge);
  const out = [];
  for (let i = 0; i < ring.length; ++i) {
    const a = ring[i], b = ring[(i + 1) % ring.length];
    if (inside(a)) out.push(a);
    if (inside(a) !== inside(b)) {
      const t = (edge - a[0]) / (b[0] - a[0]);
      out.push([edge, a[1] + t * (b[1] - a[1])]);
    }
  }
  return out;
}

function cleaned(ring) {
  const out = [];
  for (const [lon, lat] of ring) {
    const point = [round(lon), round(lat)];
    const last = out[out.length - 1];
    if (!last || last[0] !== point[0] || last[1] !== point[1]) out.push(point);
  }
  if (out.length > 1 && out[0][0] === out[out.length - 1][0] && out[0][1] === out[out.length - 1][1]) out.pop();
  return out;
}

const polygons = [];
for (const geometry of geometries) {
  const parts = geometry.type === 'MultiPolygon' ? geometry.coordinates : [geometry.coordinates];
  for (const rings of parts) {
    let ring = unwrap(rings[0]);
    const first = ring[0], last = ring[ring.length - 1];
    if (Math.abs(last[0] - first[0]) > 180) {
      // Round the pole: close along latitude -90 (or 90) under the ring's ends.
      const pole = first[1] < 0 ? -90 : 90;
      ring = [...ring, [last[0], pole], [first[0], pole]];
    }
    for (const shift of [-360, 0, 360]) {
      const moved = ring.map(([x, y]) => [x + shift, y]);
      const piece = cleaned(clip(clip(moved, 180, true), -180, false));
      if (piece.length >= 3) polygons.push(piece);
    }
  }
}

const output = process.argv[2] ?? join(here, '../../src/reallife/Land.json');
writeFileSync(output, '[\n' + polygons.map((p) => JSON.stringify(p)).join(',\n') + '\n]\n');
console.log(`${output}: ${polygons.length} polygons, ${polygons.reduce((n, p) => n + p.length, 0)} points`);
