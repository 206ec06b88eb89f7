// Talks to `pedalmoor --mcp` with the MCP TypeScript SDK client while a ride runs in the test
// process: reads ride_stats and queues a hint for the ride it reported.
// Arguments: server executable, cache folder, runtime folder. Prints one JSON object.
import { pathToFileURL } from 'node:url';

const modules = process.env.PM_NODE_MODULES;
const load = (relative) => import(pathToFileURL(`${modules}/${relative}`).href);
const { Client } = await load('@modelcontextprotocol/sdk/dist/esm/client/index.js');
const { StdioClientTransport } = await load('@modelcontextprotocol/sdk/dist/esm/client/stdio.js');

const [server, caches, runtime] = process.argv.slice(2);
const transport = new StdioClientTransport({
  command: server,
  args: ['--mcp'],
  env: { HOME: caches, XDG_CACHE_HOME: caches, XDG_RUNTIME_DIR: runtime, PATH: process.env.PATH ?? '' },
  stderr: 'inherit',
});
const client = new Client({ name: 'pedalmoor-live-test', version: '1.0.0' });
await client.connect(transport);

const call = async (name, args) => {
  const result = await client.callTool({ name, arguments: args });
  return { isError: result.isError, texts: result.content.map((c) => c.text) };
};
const out = {};
out.rideStats = await call('ride_stats', {});
const frame = JSON.parse(out.rideStats.texts[0]);
out.showHint = await call('show_hint', { ride_id: frame.id, message: '  Spin up, stay smooth  ' });
await client.close();
process.stdout.write(JSON.stringify(out));
