"""A stand-in game server on 127.0.0.1 for the online and social client tests.

Prints its port on the first line of standard output, then serves until killed. Every request is
appended to the log file (argument 1) as one JSON line: method, path, query, headers, body text.

The ride stream (/v1/ride) logs its opening as "WS", every client message as "WSMSG" and its end
as "WSCLOSE" with the client's close code. Each room code answers the same way every time:
GONE 403, NOWHERE 404, EXPIRED 401 (refused upgrades); HOLD reads the upgrade request and never
answers it; DEAF accepts, then stops reading the connection; QUIET accepts and never answers.
EXACT answers every tick with a room state of exactly 131,072 bytes, OVER with one of 131,073
bytes, SPLIT with one of 131,073 bytes in two frames; BIG answers the first tick with a frame that
announces a room state of 4,000,000 bytes, sends its first 4,096 bytes and nothing more. Any
other room answers every tick with a room state that lists the room's other riders, and passes a
cheer on to the rider cheered. Every guest join is a new guest: "Guest 1", "Guest 2", and so on,
each with its own token and id.
"""
import asyncio
import json
import sys
import time

from aiohttp import WSMsgType, web

LOG = sys.argv[1]


def identity(name, guest=False):
    return {"token": "tok-" + name.replace(" ", "_"), "id": "id-" + name.replace(" ", "_"), "name": name, "guest": guest}


async def record(request):
    body = await request.text()
    with open(LOG, "a", encoding="utf-8") as f:
        f.write(json.dumps({"method": request.method, "path": request.path, "query": request.query_string,
                            "headers": {k: v for k, v in request.headers.items()}, "body": body}) + "\n")
    return json.loads(body) if body else None


HELD_AFTER = 2 * 1048576  # bytes of a big reply written at once, beyond the client's caps


async def stream_big(request, total, announce):
    response = web.StreamResponse(status=200, headers={"Content-Type": "application/json"})
    if announce:
        response.content_length = total
    else:
        response.enable_chunked_encoding()
    await response.prepare(request)
    sent = 0
    chunk = b" " * 16384
    try:
        # Past every cap of the client the rest waits for the client to hang up: a client that
        # reads on for the whole reply never gets it, however fast this side writes.
        while sent < min(total, HELD_AFTER):
            await response.write(chunk)
            sent += len(chunk)
        while request.transport is not None and not request.transport.is_closing():
            await asyncio.sleep(0.01)
    except (ConnectionResetError, asyncio.CancelledError):
        pass
    finally:
        # Whether the client took the whole reply or hung up while it arrived.
        with open(LOG, "a", encoding="utf-8") as f:
            f.write(json.dumps({"method": "STREAM", "path": request.path, "complete": sent >= total}) + "\n")
    return response


GUESTS = [0]  # guests joined so far


async def account(request):
    body = await record(request) or {}
    user = body.get("username", "")
    if request.path == "/v1/guest":
        GUESTS[0] += 1
        response = web.json_response(identity("Guest %d" % GUESTS[0], True))
        response.set_cookie("session", "abc")
        return response
    if user == "redirect":
        raise web.HTTPFound(location="/v1/guest")
    if user == "bigreply":
        return await stream_big(request, 4000000, False)
    if user == "biglength":
        return await stream_big(request, 4000000, True)
    if user == "slowpoke":
        await asyncio.sleep(60)
    if request.path == "/v1/register":
        if user == "taken":
            return web.json_response({"error": "taken"}, status=409)
        return web.json_response(identity(body.get("name") or user))
    if body.get("password") != "password1":
        return web.json_response({"error": "no"}, status=403)
    return web.json_response(identity(user))


def authorized(request):
    auth = request.headers.get("Authorization", "")
    return auth.startswith("Bearer tok-") and auth != "Bearer tok-gone"


def log(entry):
    with open(LOG, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry) + "\n")


ROOMS = {}  # room code -> {ws: rider record}


def frame_header(opcode, final, length):
    """The header of an unmasked server frame: text 0x1 or continuation 0x0, the final flag, and the
    payload length in its shortest form."""
    first = bytes([(0x80 if final else 0) | opcode])
    if length < 126:
        return first + bytes([length])
    if length < 65536:
        return first + bytes([126]) + length.to_bytes(2, "big")
    return first + bytes([127]) + length.to_bytes(8, "big")


def state_of(room, me, pad=0):
    riders = [r for ws, r in ROOMS.get(room, {}).items() if ws is not me and r.get("distance") is not None]
    message = {"type": "state", "count": len(ROOMS.get(room, {})), "riders": riders, "green": False, "pace": 8.5,
               "leader": "", "best": 0, "last": 0}
    text = json.dumps(message)
    if pad:
        text = text[:-1] + " " * (pad - len(text)) + "}"
    return text


async def ride(request):
    auth = request.headers.get("Authorization", "")
    room = request.query.get("room", "")
    log({"method": "WS", "path": request.path, "query": request.query_string,
         "headers": {k: v for k, v in request.headers.items()}})
    if not authorized(request) or room == "EXPIRED":
        return web.json_response({}, status=401)
    if room == "GONE":
        return web.json_response({}, status=403)
    if room == "NOWHERE":
        return web.json_response({}, status=404)
    name = auth[len("Bearer tok-"):]
    if room == "HOLD":
        await asyncio.sleep(3600)
    ws = web.WebSocketResponse(max_msg_size=0)
    await ws.prepare(request)
    if room == "DEAF":
        request.transport.pause_reading()
        await asyncio.sleep(3600)
    members = ROOMS.setdefault(room, {})
    members[ws] = {"id": "id-" + name, "name": name, "distance": None, "green": False,
                   "demo": request.query.get("demo") == "1"}
    held = False  # BIG: the frame is out
    try:
        async for msg in ws:
            log({"method": "WSMSG", "room": room, "rider": name, "data": msg.data if msg.type == WSMsgType.TEXT else None})
            if msg.type != WSMsgType.TEXT:
                continue
            data = json.loads(msg.data)
            if data.get("type") == "cheer":
                for other, record in members.items():
                    if record["id"] == data.get("id"):
                        await other.send_str(json.dumps({"type": "cheer", "name": name}))
                continue
            if data.get("type") != "tick":
                continue
            me = members[ws]
            for key in ("distance", "speed", "watts", "rpm", "bike", "color"):
                me[key] = data.get(key)
            if room == "QUIET":
                continue
            # Frames the WebSocket writer cannot make go straight to the connection.
            if room == "BIG":
                if not held:
                    text = state_of(room, ws, 4000000).encode()
                    request.transport.write(frame_header(0x1, True, len(text)) + text[:4096])
                    held = True
                continue
            if room == "SPLIT":
                text = state_of(room, ws, 131073).encode()
                half = len(text) // 2
                request.transport.write(frame_header(0x1, False, half) + text[:half]
                                        + frame_header(0x0, True, len(text) - half) + text[half:])
                continue
            await ws.send_str(state_of(room, ws, {"EXACT": 131072, "OVER": 131073}.get(room, 0)))
    except Exception as e:
        log({"method": "WSERROR", "error": str(e)})
    finally:
        members.pop(ws, None)
        log({"method": "WSCLOSE", "room": room, "code": ws.close_code})
    return ws


async def leaders(request):
    await record(request)
    if not authorized(request):
        return web.json_response({}, status=401)
    return web.json_response({"distance": [{"name": "Ana", "value": 120000}], "sprint": [{"name": "Bo", "value": 11.5}]})


async def me(request):
    await record(request)
    if not authorized(request):
        return web.json_response({}, status=401)
    return web.json_response({"name": "rider_9", "meters": 5000, "ascent": 40, "seconds": 900, "rides": 2, "wins": 0,
                              "distanceRank": 7})


# Accounts whose social data live on this server: friend requests and scheduled rides change
# them, so the screens can be used as a rider would.
CREW = {}

# The longest names the client takes: usernames of 24 characters, display names of 30, ride
# titles of 60.
LONGEST_USERNAME = 24
LONG_USERNAMES = ["bartholomew_hayward_1987", "wilhelmina_oberhausen_99", "maximilian_wolfgang_8128"]
LONG_NAMES = ["Anastasia Wilhelmina Oberhause", "Bartholomew Hayward-Whitfields", "Wilhelmina Oberhausen-Lindqvst",
              "Maximilian Wolfgang Oberhausen"]
LONG_TITLES = ["Sunday Harbour Spin with Coffee Stop and a Long Climb Finish",
               "Wednesday Alpine Hour of Threshold Over-Unders and Sprinting"]


def crew_data(user):
    if user not in CREW:
        now = time.time()
        CREW[user] = {
            "username": user,
            "friends": [
                {"username": "sol_4", "name": "Sol", "status": "outgoing", "live": False, "liveDemo": False},
                {"username": "ana_1", "name": "Ana", "status": "friend", "live": True, "liveWorld": "dunes",
                 "liveDemo": True},
                {"username": "kai_2", "name": "Kai", "status": "incoming", "live": False, "liveDemo": False},
                {"username": "mo_3", "name": "Mo", "status": "friend", "live": False, "liveDemo": False},
            ],
            "rides": [
                {"id": "Ride-7", "title": "Harbour spin", "host": "mo_3", "world": "gpx-" + "0123456789abcdef" * 2,
                 "routeName": "", "startsAt": now + 3 * 86400, "band": True, "rsvp": "pending",
                 "guests": [{"username": user, "name": "Crew", "rsvp": "pending"}], "live": False},
                {"id": "Ride-8", "title": "Alpine hour", "host": user, "world": "alpine", "routeName": "",
                 "startsAt": now + 600, "band": True, "rsvp": "host",
                 "guests": [{"username": "ana_1", "name": "Ana", "rsvp": "going"}], "live": False},
            ],
        }
        if len(user) == LONGEST_USERNAME:
            # An account of the longest username has friends and rides of the longest names and
            # titles the client takes (the text-fit walk): ana_1 stays, live, for the walk.
            CREW[user]["friends"] = [
                {"username": "ana_1", "name": LONG_NAMES[0], "status": "friend", "live": True, "liveWorld": "dunes",
                 "liveDemo": True},
                {"username": LONG_USERNAMES[0], "name": LONG_NAMES[1], "status": "incoming", "live": False,
                 "liveDemo": False},
                {"username": LONG_USERNAMES[1], "name": LONG_NAMES[2], "status": "outgoing", "live": False,
                 "liveDemo": False},
                {"username": LONG_USERNAMES[2], "name": LONG_NAMES[3], "status": "friend", "live": False,
                 "liveDemo": False},
            ]
            for ride, title in zip(CREW[user]["rides"], LONG_TITLES):
                ride["title"] = title
            CREW[user]["rides"][0]["host"] = LONG_USERNAMES[2]
            CREW[user]["rides"][1]["guests"] = [{"username": LONG_USERNAMES[2], "name": LONG_NAMES[3], "rsvp": "going"}]
        if user.startswith("crew_plan"):
            # A rider with enough friends for the planner's search field.
            CREW[user]["friends"] = [
                {"username": u, "name": n, "status": "friend", "live": False, "liveDemo": False}
                for u, n in (("ana_1", "Ana"), ("mo_3", "Mo"), ("bea_5", "Bea Marsh"), ("tom_6", "Tomás"),
                             ("lia_7", "Lia"), ("noah_8", "Noah"))
            ]
    return CREW[user]


def crew_user(request):
    token = request.headers.get("Authorization", "")[len("Bearer tok-"):]
    token = token.lower()
    return token if token.startswith("crew") else None


FLAKY = [0]  # social reads of the account "flaky" so far: every other one fails


async def social(request):
    await record(request)
    if request.headers.get("Authorization") == "Bearer tok-flaky":
        FLAKY[0] += 1
        if FLAKY[0] % 2 == 1:
            return web.json_response({"error": "busy"}, status=503)
    if crew_user(request):
        return web.json_response(crew_data(crew_user(request)))
    if not authorized(request):
        return web.json_response({"error": "Sign in again."}, status=401)
    if request.headers.get("Authorization") == "Bearer tok-big":
        return await stream_big(request, 8000000, False)
    return web.json_response({
        "username": "rider_9",
        "friends": [{"username": "ana_1", "name": "Ana", "status": "friend", "live": True, "liveWorld": "dunes",
                     "liveDemo": False, "extra": 1}],
        "rides": [{"id": "Ride-1", "title": "Morning loop", "host": "ana_1", "world": "fjord", "routeName": "",
                   "startsAt": 1800000000.25, "band": True, "rsvp": "pending",
                   "guests": [{"username": "rider_9", "name": "Rider", "rsvp": "pending"}], "live": False}],
    })


async def acknowledge(request):
    body = await record(request) or {}
    if body.get("username") == "nobody":
        return web.json_response({"error": "No such account."}, status=404)
    user = crew_user(request)
    if user:
        data = crew_data(user)
        if request.path == "/v1/friends" and body.get("action") == "request":
            data["friends"].append({"username": body["username"], "name": body["username"].capitalize(),
                                    "status": "outgoing", "live": False, "liveDemo": False})
        elif request.path == "/v1/friends" and body.get("action") == "accept":
            for f in data["friends"]:
                if f["username"] == body["username"]:
                    f["status"] = "friend"
        elif request.path == "/v1/friends" and body.get("action") in ("remove", "decline"):
            data["friends"] = [f for f in data["friends"] if f["username"] != body["username"]]
        elif request.path == "/v1/schedule" and "title" in body:
            # A new id even after a cancel: never one a listed ride carries.
            taken = [int(r["id"].split("-")[1]) for r in data["rides"] if r["id"].split("-")[1].isdigit()]
            number = max([len(data["rides"]) + 10] + [n + 1 for n in taken])
            ride = {"id": "Ride-%d" % number, "title": body["title"], "host": user,
                    "world": body["world"], "routeName": body.get("routeName", ""), "startsAt": body["startsAt"],
                    "band": body["band"], "rsvp": "host",
                    "guests": [{"username": u, "name": u.capitalize(), "rsvp": "pending"} for u in body["invitees"]],
                    "live": False}
            data["rides"].append(ride)
        elif request.path == "/v1/schedule" and body.get("action") == "rsvp":
            for ride in data["rides"]:
                if ride["id"] == body.get("id") and ride["rsvp"] != "host":
                    ride["rsvp"] = body["rsvp"]
                    for guest in ride["guests"]:
                        if guest["username"] == user:
                            guest["rsvp"] = body["rsvp"]
        elif request.path == "/v1/schedule" and body.get("action") == "cancel":
            data["rides"] = [r for r in data["rides"] if not (r["id"] == body.get("id") and r["host"] == user)]
    return web.json_response({"ok": body.get("id") != "refused"})


TRACK = "gpx-0123456789abcdef0123456789abcdef"


async def join(request):
    body = await record(request) or {}
    if body.get("username") == "route_rider":
        return web.json_response({"world": TRACK, "room": "", "band": False, "demo": False, "distance": 150})
    if body.get("username") == "finish_rider":
        return web.json_response({"world": TRACK, "room": "", "band": False, "demo": False, "distance": 400})
    user = crew_user(request)
    if user and "id" in body:
        for ride in crew_data(user)["rides"]:
            if ride["id"] == body["id"]:
                return web.json_response({"world": ride["world"], "room": "RVEAB", "band": ride["band"],
                                          "demo": False, "distance": 0})
    if "id" in body:
        return web.json_response({"world": "fjord", "room": "RVEAB", "band": True, "demo": False, "distance": 12600})
    return web.json_response({"world": "dunes", "room": "", "band": False, "demo": True, "distance": 12500})


async def logout(request):
    await record(request)
    return web.json_response({})


async def main():
    app = web.Application()
    app.router.add_post("/v1/guest", account)
    app.router.add_post("/v1/login", account)
    app.router.add_post("/v1/register", account)
    app.router.add_get("/v1/leaders", leaders)
    app.router.add_get("/v1/me", me)
    app.router.add_get("/v1/social", social)
    app.router.add_post("/v1/friends", acknowledge)
    app.router.add_post("/v1/schedule", acknowledge)
    app.router.add_post("/v1/join", join)
    app.router.add_post("/v1/logout", logout)
    app.router.add_get("/v1/ride", ride)
    runner = web.AppRunner(app, access_log=None)
    await runner.setup()
    site = web.TCPSite(runner, "127.0.0.1", 0)
    await site.start()
    port = site._server.sockets[0].getsockname()[1]
    print(port, flush=True)
    await asyncio.Event().wait()


asyncio.run(main())
