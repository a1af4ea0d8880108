#!/usr/bin/env python3
"""A TCP relay on 127.0.0.1 that delays every byte by half a round trip in
each direction, as a real link would, and counts per connection the bytes
each way and the round trips (how often the client speaks again after
hearing from the server; its first words count as one).

    delay_proxy.py TARGET_PORT RTT_MS

Prints its own port on the first line, then one JSON line per connection
when it has closed: {"up": bytes, "down": bytes, "round_trips": n}.
"""
import asyncio
import json
import sys
import time


class Direction:
    """Bytes in arrival order, each handed on `delay` seconds after it came."""

    def __init__(self, writer, delay):
        self.writer = writer
        self.delay = delay
        self.queue = asyncio.Queue()
        self.task = asyncio.ensure_future(self.pump())

    def put(self, data):
        self.queue.put_nowait((time.monotonic() + self.delay, data))

    def close(self):
        self.queue.put_nowait((0, None))

    async def pump(self):
        while True:
            due, data = await self.queue.get()
            if data is None:
                break
            wait = due - time.monotonic()
            if wait > 0:
                await asyncio.sleep(wait)
            self.writer.write(data)
            await self.writer.drain()
        try:
            self.writer.close()
        except Exception:
            pass


async def relay(reader, direction, stats, key, on_data):
    try:
        while True:
            data = await reader.read(256 * 1024)
            if not data:
                break
            stats[key] += len(data)
            on_data()
            direction.put(data)
    except (ConnectionError, OSError):
        pass
    direction.close()


async def serve(target_port, delay):
    async def handle(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection("127.0.0.1", target_port)
        except OSError:
            client_writer.close()
            return
        stats = {"up": 0, "down": 0, "round_trips": 0}
        client_spoke_last = [False]

        def from_client():
            if not client_spoke_last[0]:
                stats["round_trips"] += 1
            client_spoke_last[0] = True

        def from_server():
            client_spoke_last[0] = False

        to_server = Direction(server_writer, delay)
        to_client = Direction(client_writer, delay)
        await asyncio.gather(
            relay(client_reader, to_server, stats, "up", from_client),
            relay(server_reader, to_client, stats, "down", from_server),
        )
        await asyncio.gather(to_server.task, to_client.task, return_exceptions=True)
        print(json.dumps(stats), flush=True)

    server = await asyncio.start_server(handle, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    async with server:
        await server.serve_forever()


def main():
    target_port = int(sys.argv[1])
    rtt_ms = float(sys.argv[2])
    asyncio.run(serve(target_port, rtt_ms / 2000.0))


if __name__ == "__main__":
    main()
