// Encodes the ride in a JSON file with the FIT SDK's own Encoder, the same messages and field
// values as pedalmoor's exporter, and prints {"meanNs": …, "bytes": …, "runs": …}.
// Usage: node fitsdk_encode.mjs ride.json [runs]
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const root = process.env.PM_NODE_MODULES;
const { Encoder, Profile, Utils } = await import(pathToFileURL(root + '/@garmin/fitsdk/src/index.js'));
const ride = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const runs = Number(process.argv[3] || 20);
const M = Profile.MesgNum;
const date = (t) => Utils.convertDateTimeToDate(t);

function encode() {
    const e = new Encoder();
    const s = ride.summary;
    e.onMesg(M.FILE_ID, { type: 'activity', manufacturer: 'development', product: 1, serialNumber: s.serial,
                          timeCreated: date(s.start), productName: 'pedalmoor' });
    e.onMesg(M.EVENT, { timestamp: date(s.start), event: 'timer', eventType: 'start', data: 0, eventGroup: 0 });
    for (const r of ride.records) {
        e.onMesg(M.RECORD, { timestamp: date(r[0]), heartRate: r[1], cadence: r[2], distance: r[3],
                             speed: r[4], power: r[5], grade: r[6] });
    }
    e.onMesg(M.EVENT, { timestamp: date(s.end), event: 'timer', eventType: 'stopAll', data: 0, eventGroup: 0 });
    const common = { messageIndex: 0, timestamp: date(s.end), eventType: 'stop', startTime: date(s.start),
                     totalElapsedTime: s.duration, totalTimerTime: s.duration, totalDistance: s.distance,
                     avgSpeed: s.avgSpeed, maxSpeed: s.maxSpeed, avgHeartRate: s.avgHeart, maxHeartRate: s.maxHeart,
                     avgCadence: s.avgCadence, maxCadence: s.maxCadence, avgPower: s.average, maxPower: s.peak,
                     totalAscent: s.ascent, sport: 'cycling', subSport: 'virtualActivity', totalWork: s.work };
    e.onMesg(M.LAP, { ...common, event: 'lap', lapTrigger: 'sessionEnd' });
    e.onMesg(M.SESSION, { ...common, event: 'session', firstLapIndex: 0, numLaps: 1, trigger: 'activityEnd' });
    e.onMesg(M.ACTIVITY, { timestamp: date(s.end), totalTimerTime: s.duration, numSessions: 1, type: 'manual',
                           event: 'activity', eventType: 'stop', localTimestamp: s.end });
    return e.close();
}

let bytes = 0;
for (let i = 0; i < 3; ++i)
    bytes = encode().length;   // warm up the JIT
const t0 = process.hrtime.bigint();
for (let i = 0; i < runs; ++i)
    bytes = encode().length;
const t1 = process.hrtime.bigint();
process.stdout.write(JSON.stringify({ meanNs: Number(t1 - t0) / runs, bytes, runs }));
