#!/usr/bin/env python3
"""A hostile client's probe of a running office (the run command's demo
office, or any office with the users named here): what a connection that never
logged in learns and can do on the message port, and whether one address can
take the places of both ports. It prints what it saw; it changes nothing but
the users' logins.

Run it while the run command serves, with the settings file of that run:
  TARVO_REGISTRY=$PWD/run/registry.ini TARVO_RUN_DIR=$PWD/run/rt \\
    bench/message_port_probe.py
"""
import argparse
import os
import resource
import select
import socket
import subprocess
import time

BIN = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "stage", "Bin")


def escape(value):
    return value.replace("#", "\x02").replace("?", "\x01").replace("\r\n", "\x03")


def message_line(cmd, **values):
    line = "?&Cmd=#" + cmd + "#"
    for tag in ("UserInfo", "OtherInfo", "ChatId", "Data"):
        if values.get(tag):
            line += "&" + tag + "=#" + escape(values[tag]) + "#"
    return (line + "?\r\n").encode("cp949")


def connect(port, source="127.0.0.1"):
    sock = socket.socket()
    sock.bind((source, 0))
    sock.connect(("127.0.0.1", port))
    return sock


def readable(sock, seconds):
    poller = select.poll()
    poller.register(sock, select.POLLIN)
    return bool(poller.poll(seconds * 1000))


def received(sock, seconds):
    """Every byte that arrives within `seconds`; None once the server closed."""
    data = b""
    deadline = time.monotonic() + seconds
    while (left := deadline - time.monotonic()) > 0:
        if not readable(sock, left):
            break
        chunk = sock.recv(65536)
        if not chunk:
            return None if not data else data
        data += chunk
    return data


def first_line(sock, seconds):
    """The first line that arrives within `seconds`, or what came until then."""
    data = b""
    deadline = time.monotonic() + seconds
    while b"\n" not in data and (left := deadline - time.monotonic()) > 0:
        if not readable(sock, left):
            break
        chunk = sock.recv(65536)
        if not chunk:
            break
        data += chunk
    return data


def dsqmx_login(user, password):
    run = subprocess.run([os.path.join(BIN, "qmxc"), "--fields-stdin", "DBUse", "LogIn",
                          "user_id=" + user, "Host=WAN"], input="user_pw=" + password + "\n",
                         capture_output=True, text=True, check=False)
    return run.stdout.split("\n", 1)[0]


def still_open(sock):
    try:
        return not readable(sock, 0) or sock.recv(1, socket.MSG_PEEK) != b""
    except OSError:
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--sv-port", type=int, default=6711)
    parser.add_argument("--ds-port", type=int, default=6719)
    parser.add_argument("--user", default="kim")
    parser.add_argument("--password", default="kim1234")
    parser.add_argument("--other", default="lee")
    parser.add_argument("--other-password", default="lee1234")
    parser.add_argument("--flood", type=int, default=1100)
    options = parser.parse_args()
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (max(soft, min(hard, 8192)), hard))

    stranger = connect(options.sv_port)
    print("DsQMX logins:", dsqmx_login(options.user, options.password),
          dsqmx_login(options.other, options.other_password))
    other = connect(options.sv_port)
    other.sendall(message_line("LogIn", UserInfo="UserId=" + options.other + "\r\n"))
    print("other's login answer:", (received(other, 1) or b"")[:60])
    user = connect(options.sv_port)
    user.sendall(message_line("LogIn", UserInfo="UserId=" + options.user + "\r\n"))
    received(user, 1)
    forged = [message_line("GroupChat", UserInfo="UserId=" + options.user + "\r\n",
                           OtherInfo="GroupId=myGroupAll\r\n", Data="forged"),
              message_line("WhisperChat", UserInfo="UserId=" + options.user + "\r\n",
                           OtherInfo="GroupId=myGroupAll\r\nUserId=" + options.other + "\r\n",
                           Data="forged"),
              message_line("newNote", UserInfo=options.user, OtherInfo=options.other),
              message_line("DbCreate"), message_line("LogOut")]
    for line in forged:
        stranger.sendall(line)
    user.sendall(message_line("GroupChat", UserInfo="UserId=" + options.user + "\r\n",
                              OtherInfo="GroupId=myGroupAll\r\n", Data="genuine"))
    seen_by_other = received(other, 1) or b""
    print("stranger received %d bytes" % len(received(stranger, 1) or b""))
    print("other received: forged %d, genuine %d" % (seen_by_other.count(b"forged"),
                                                    seen_by_other.count(b"genuine")))

    for name, port in (("message port", options.sv_port), ("database port", options.ds_port)):
        start = time.monotonic()
        flood = [connect(port) for _ in range(options.flood)]
        time.sleep(1)
        held = sum(1 for sock in flood if still_open(sock))
        took = time.monotonic() - start
        start = time.monotonic()
        newcomer = connect(port, "127.0.0.2")
        if port == options.sv_port:
            newcomer.sendall(message_line("LogIn", UserInfo="UserId=" + options.user + "\r\n"))
        else:
            newcomer.sendall(b"?&Cmd=#DBUseIsam#&Proc=#noSuchOp#?\r\n")
        answer = first_line(newcomer, 5)
        print("%s: %d connections from one address in %.2f s, %d held; a client from "
              "127.0.0.2 answered in %.0f ms: %r" % (name, options.flood, took, held,
                                                   (time.monotonic() - start) * 1000,
                                                   answer[:40]))
        for sock in flood + [newcomer]:
            sock.close()


if __name__ == "__main__":
    main()
