// Random inputs for the ride-stream event decoder and the social reply decoders, built with
// AddressSanitizer and UndefinedBehaviorSanitizer. Mutates valid seeds (byte flips, cuts,
// splices, JSON fragments) for a fixed number of rounds; any sanitizer report fails the run.
#include "online/OnlineEvent.h"
#include "social/OnlineSocial.h"
#include "social/SocialReplies.h"

#include <QByteArray>
#include <QList>

#include <cstdio>
#include <cstdlib>
#include <random>

namespace {

// Feeds the same bytes to every decoder here, whatever message they started as, so each one also
// meets input shaped for the others. A refusal is a fine outcome and the results are dropped.
// Where a value does come back, one of its members is used too, so that the run covers decoded
// values and not just the decoding.
void decodeAll(const QByteArray &bytes)
{
    (void)pm::OnlineEvent::decode(bytes);
    if (const auto social = pm::OnlineSocial::decode(bytes))
        (void)social->isValid();
    if (const auto d = pm::SocialDestination::decode(bytes))
        (void)d->distance;
    (void)pm::SocialAcknowledgement::decode(bytes);
    if (const auto f = pm::SocialFailure::decode(bytes))
        (void)f->isShowable();
}

// Pieces that keep a mutated input close to JSON while straining its limits: 18446744073709551616
// is 2^64, one past an unsigned 64-bit integer, and -1e309 is beyond a double. Each is built from
// a C string, which ends at the first NUL, so the zero character is written as a JSON escape.
const QList<QByteArray> fragments = {
    "{", "}", "[", "]", ",", ":", "\"", "null", "true", "false", "1e308", "-1e309", "1.5", "-0", "18446744073709551616",
    "4294967295", "\"type\":\"state\"", "\"type\":\"cheer\"", "\"riders\":[", "\"locations\":[", "\"guests\":[",
    "\"\\u0000\"", "\"\\ud800\"", "\"🇩🇪🇩🇪\"", "\"\xff\xfe\"", "\"liveWorld\":\"gpx-\"", "\"startsAt\":1e400",
};

} // namespace

int main(int argc, char **argv)
{
    // An argument that is not a number gives 0 rounds, which leaves just the unmodified seeds.
    const long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
    const QList<QByteArray> seeds = {
        R"({"type":"state","count":2,"green":false,"pace":7.5,"leader":"Ana","best":30,"last":0,"designs":true,"mapAvailable":true,"riders":[{"id":"r1","name":"Ana","distance":120.5,"speed":9.5,"watts":210,"rpm":88,"bike":"retro","color":16711680,"green":true,"demo":false,"design":"abc"}],"locations":[{"id":"x","name":"X","latitude":53.5,"longitude":-10.25,"trackID":"0a"}]})",
        R"({"type":"cheer","name":"Bo"})",
        R"({"username":"me_1","friends":[{"username":"ana_1","name":"Ana","status":"friend","live":true,"liveWorld":"dunes","liveDemo":false}],"rides":[{"id":"Ride-1","title":"Loop","host":"ana_1","world":"fjord","routeName":"","startsAt":1800000000.25,"band":true,"rsvp":"pending","guests":[{"username":"me_1","name":"Me","rsvp":"pending"}],"live":false}]})",
        R"({"world":"dunes","room":"RVE","band":false,"demo":true,"distance":12500})",
        R"({"ok":true})",
        R"({"error":"No such account."})",
    };
    // The constant seed makes each run draw the same numbers, so an input that fails comes up
    // again in the same round.
    std::mt19937_64 random(1);
    for (const QByteArray &seed : seeds)
        decodeAll(seed);
    for (long i = 0; i < rounds; ++i) {
        QByteArray input = seeds[random() % seeds.size()];
        const int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits; ++e) {
            // The range includes size() itself, so an insertion can also land after the last byte.
            const qsizetype at = input.isEmpty() ? 0 : qsizetype(random() % (input.size() + 1));
            switch (random() % 5) {
            case 0: // flip a byte
                // at may equal the size: with 20 bytes and at 20, the index wraps to 0.
                if (!input.isEmpty())
                    input[at % input.size()] = char(random() & 0xFF);
                break;
            case 1: // cut a span
                input.remove(at, qsizetype(random() % 16));
                break;
            case 2: // insert a fragment
                input.insert(at, fragments[random() % fragments.size()]);
                break;
            case 3: // splice from another seed
            {
                const QByteArray &other = seeds[random() % seeds.size()];
                // No seed is empty, so the modulus is never zero.
                const qsizetype from = qsizetype(random() % other.size());
                input.insert(at, other.mid(from, qsizetype(random() % 40)));
                break;
            }
            default: // duplicate a span
                // mid() copies the span first and stops at the end of the input, so with at on the
                // end this adds nothing.
                input.insert(at, input.mid(at, qsizetype(random() % 24)));
                break;
            }
        }
        decodeAll(input);
    }
    std::printf("%ld inputs decoded\n", rounds);
    return 0;
}
