// Decodes a FIT file with the FIT SDK and prints one JSON object:
// { integrity, isFIT, order: [global message numbers in file order], errors: [..],
//   messages: { <name>Mesgs: [...] } } with raw (unscaled) values.
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const root = process.env.PM_NODE_MODULES || process.env.NODE_PATH;
const { Decoder, Stream } = await import(pathToFileURL(root + '/@garmin/fitsdk/src/index.js'));

const bytes = readFileSync(process.argv[2]);
const stream = Stream.fromByteArray([...bytes]);
const decoder = new Decoder(stream);
const isFIT = decoder.isFIT();
const integrity = decoder.checkIntegrity();
const order = [];
const { messages, errors } = decoder.read({
    mesgListener: (messageNumber) => order.push(messageNumber),
    applyScaleAndOffset: false,
    expandSubFields: false,
    expandComponents: false,
    convertTypesToStrings: false,
    convertDateTimesToDates: false,
    includeUnknownData: true,
    mergeHeartRates: false,
});
const replacer = (key, value) => (typeof value === 'bigint' ? Number(value) : value);
process.stdout.write(JSON.stringify({
    isFIT, integrity, order,
    errors: errors.map((e) => String(e && e.message ? e.message : e)),
    messages,
}, replacer));
