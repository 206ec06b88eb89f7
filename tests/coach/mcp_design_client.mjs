// Drives the design tools of `pedalmoor --mcp` with the MCP TypeScript SDK client while the
// test process holds a garage. Arguments: server executable, cache folder, runtime folder,
// phase ("design": read, patch, preview, equip and the revision rules; "equip": read, patch,
// equip). Prints one JSON object with every answer.
import { pathToFileURL } from 'node:url';

const modules = process.env.PM_NODE_MODULES;
const load = (relative) => import(pathToFileURL(`${modules}/${relative}`).href);
const { Client } = await load('@modelcontextprotocol/sdk/dist/esm/client/index.js');
const { StdioClientTransport } = await load('@modelcontextprotocol/sdk/dist/esm/client/stdio.js');

const [server, caches, runtime, phase] = process.argv.slice(2);
const transport = new StdioClientTransport({
  command: server,
  args: ['--mcp'],
  env: { HOME: caches, XDG_CACHE_HOME: caches, XDG_RUNTIME_DIR: runtime, PATH: process.env.PATH ?? '' },
  stderr: 'inherit',
});
const client = new Client({ name: 'pedalmoor-design-test', version: '1.0.0' });
await client.connect(transport);

const call = async (name, args) => {
  const r = await client.callTool({ name, arguments: args });
  return { isError: r.isError ?? false, content: r.content, structured: r.structuredContent ?? null };
};
const out = {};
out.tools = (await client.listTools()).tools.map((t) => t.name).filter((n) => n.startsWith('designer_'));
out.read = await call('designer_read', {});
const { session_id, revision } = out.read.structured ?? {};
if (phase === 'design') {
  out.catalog = await call('designer_catalog', { section: 'jersey' });
  out.badSection = await call('designer_catalog', { section: 'wheels' });
  out.readArgs = await call('designer_read', { revision });
  out.stale = await call('designer_patch', { session_id, revision: revision + 1, changes: { jersey: 'violet' } });
  out.lower = await call('designer_patch', { session_id: session_id.toLowerCase(), revision, changes: { jersey: 'violet' } });
  out.patch = await call('designer_patch', { session_id, revision, changes: { jersey: 'violet' } });
  const next = out.patch.structured.revision;
  out.badField = await call('designer_patch', { session_id, revision: next, changes: { nothing: 'x' } });
  out.badValue = await call('designer_patch', { session_id, revision: next, changes: { jersey: 'plaid' } });
  out.preview = await call('designer_preview', { session_id, revision: next, view: 'bike' });
  out.equip = await call('designer_equip', { session_id, revision: next });
} else if (!out.read.isError) {
  out.patch = await call('designer_patch', { session_id, revision, changes: { jersey: 'mint' } });
  out.equip = await call('designer_equip', { session_id, revision: out.patch.structured?.revision ?? revision });
}
await client.close();
process.stdout.write(JSON.stringify(out));
