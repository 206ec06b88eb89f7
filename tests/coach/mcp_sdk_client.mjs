// Drives the tool server with the official MCP TypeScript SDK client and checks every tool's
// input schema with ajv. Arguments: server executable, cache folder, runtime folder.
// Prints one JSON object with what it saw; the C++ test checks it.
import { pathToFileURL } from 'node:url';
import { chmodSync, readFileSync, renameSync, writeFileSync } from 'node:fs';

const modules = process.env.PM_NODE_MODULES;
const load = (relative) => import(pathToFileURL(`${modules}/${relative}`).href);
const { Client } = await load('@modelcontextprotocol/sdk/dist/esm/client/index.js');
const { StdioClientTransport } = await load('@modelcontextprotocol/sdk/dist/esm/client/stdio.js');
const ajvModule = await load('ajv/dist/ajv.js');
const Ajv = ajvModule.default.default ?? ajvModule.default;

const [server, caches, runtime, rideId] = process.argv.slice(2);
const transport = new StdioClientTransport({
  command: server,
  args: ['--mcp'],
  env: { HOME: caches, XDG_CACHE_HOME: caches, XDG_RUNTIME_DIR: runtime, PATH: process.env.PATH ?? '' },
  stderr: 'inherit',
});
const client = new Client({ name: 'pedalmoor-test', version: '1.0.0' });
await client.connect(transport);

const out = { server: client.getServerVersion(), capabilities: client.getServerCapabilities() };
out.ping = await client.ping();

const { tools } = await client.listTools();
const ajv = new Ajv({ strict: true, allErrors: true });
out.tools = tools.map((tool) => {
  const validate = ajv.compile(tool.inputSchema);
  return {
    name: tool.name,
    required: tool.inputSchema.required,
    readOnly: tool.annotations?.readOnlyHint,
    acceptsEmpty: validate({}),
  };
});
const showHint = ajv.compile(tools.find((t) => t.name === 'show_hint').inputSchema);
out.showHintSchema = {
  good: showHint({ ride_id: rideId, message: 'Spin up' }),
  empty: showHint({ ride_id: rideId, message: '' }),
  long: showHint({ ride_id: rideId, message: 'x'.repeat(161) }),
  extra: showHint({ ride_id: rideId, message: 'ok', loud: true }),
};
const patch = ajv.compile(tools.find((t) => t.name === 'designer_patch').inputSchema);
out.patchSchema = {
  good: patch({ session_id: 'S', revision: 0, preset: 'Aurora', changes: { jerseyColor: '#FF0000' } }),
  badPreset: patch({ session_id: 'S', revision: 0, preset: 'Nope' }),
  negativeRevision: patch({ session_id: 'S', revision: -1 }),
  emptyChanges: patch({ session_id: 'S', revision: 0, changes: {} }),
};

// Stamp the fixture snapshot with the current time, as the running app does every second, so a
// slow start of node does not make it stale.
const trainer = `${caches}/Rolvanter/Trainer`;
const frame = JSON.parse(readFileSync(`${trainer}/now.json`, 'utf8'));
frame.time = Date.now() / 1000 - 978307200;
writeFileSync(`${trainer}/.now.tmp`, JSON.stringify(frame), { mode: 0o600 });
chmodSync(`${trainer}/.now.tmp`, 0o600);
renameSync(`${trainer}/.now.tmp`, `${trainer}/now.json`);

const call = async (name, args) => {
  const result = await client.callTool({ name, arguments: args });
  return { isError: result.isError, texts: result.content.map((c) => c.text) };
};
out.rideStats = await call('ride_stats', {});
out.showHint = await call('show_hint', { ride_id: rideId.toLowerCase(), message: '  Spin up, stay smooth  ' });
out.wrongRide = await call('show_hint', { ride_id: '00000000-0000-4000-8000-000000000000', message: 'x' });
out.tooLong = await call('show_hint', { ride_id: rideId, message: 'x'.repeat(161) });
out.designerRead = await call('designer_read', {});
try {
  await client.callTool({ name: 'designer_nope', arguments: {} });
  out.unknownDesignTool = 'answered';
} catch (error) {
  out.unknownDesignTool = error.code;
}
await client.close();
process.stdout.write(JSON.stringify(out));
