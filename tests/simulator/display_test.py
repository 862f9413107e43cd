#!/usr/bin/env python3
"""pelmo under its own X server, driven like a person with xdotool.

    display_test.py PELMO DATA_DIR ARTIFACT_DIR
    display_test.py --run COMMAND ...

Starts Xvfb on a free display (no TCP), runs pelmo on the programs of DATA_DIR,
types values, presses Return, clicks buttons, switches modes, resets, quits
and closes windows as a window manager asks; compares the "-v" trace byte for
byte with the expected one and checks the exit codes. Screenshots of the
windows go to ARTIFACT_DIR. Exits with 77 (skipped) when Xvfb or the X tools
are missing. With --run, only runs COMMAND with its display on such a server
and returns its exit code.
"""
import ctypes
import os
import re
import select
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import xwd2png  # noqa: E402

SKIPPED = 77
DEADLINE = 60.0  # seconds to wait for the program to react; only a safety net

# Window positions: with no window manager every window would open at +0+0.
# pelmo takes no toolkit options, so they come from the resource file named by
# XENVIRONMENT.
RESOURCES = """\
pelmo.geometry: +4+4
pelmo.%(node)s-inputs.geometry: +4+72
pelmo.%(node)s-outputs.geometry: +324+72
"""


class Failure(Exception):
    pass


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _Event(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


def close_request(display, window):
    """Sends what a window manager sends when the user closes the window:
    WM_DELETE_WINDOW in a WM_PROTOCOLS message."""
    x = ctypes.CDLL("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                             ctypes.POINTER(_Event)]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    d = x.XOpenDisplay(display.encode())
    if not d:
        raise Failure("cannot open display " + display)
    event = _Event()
    m = event.xclient
    m.type = 33  # ClientMessage
    m.window = window
    m.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
    m.format = 32
    m.data[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
    m.data[1] = 0  # CurrentTime
    x.XSendEvent(d, window, 0, 0, ctypes.byref(event))
    x.XFlush(d)
    x.XCloseDisplay(d)


def wait_for(what, test):
    end = time.monotonic() + DEADLINE
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.05)


def start_xvfb():
    """An Xvfb on the display number it finds free: (process, display). It does not
    reset when its last client leaves: a client connecting during a reset, as the
    next test's pelmo may, is refused."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset",
         "-screen", "0", "1024x768x24"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    end = time.monotonic() + DEADLINE
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.monotonic()))
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            stop(proc)
            raise Failure("Xvfb did not start")
        number += chunk
    os.close(read_end)
    return proc, ":" + number.decode().strip()


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
        proc.wait()


def answers(display):
    if not shutil.which("xwininfo"):
        return True
    return subprocess.run(["xwininfo", "-root"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=DEADLINE).returncode == 0


class XServer:
    """An Xvfb of our own that clients can reach.

    A server that ends on the same display number while ours starts removes
    the socket file ours has just made; ours then runs but nobody can connect.
    Such a server is kept until another one answers, so that the next one
    takes another number."""

    def __init__(self):
        unreachable = []
        try:
            for _ in range(5):
                self.proc, self.display = start_xvfb()
                if answers(self.display):
                    return
                unreachable.append(self.proc)
            raise Failure("no Xvfb could be reached")
        finally:
            for proc in unreachable:
                stop(proc)

    def close(self):
        stop(self.proc)


class Pelmo:
    """One run of pelmo with its standard output and errors kept in files."""

    def __init__(self, server, binary, workdir, program, args, stdout_path=None):
        """stdout_path: where standard output goes instead of a file of workdir."""
        self.server = server
        self.workdir = workdir
        os.makedirs(workdir, exist_ok=True)
        self.node = re.search(r"node\s+(\w+)", open(program).read()).group(1)
        shutil.copy(program, workdir)
        resources = os.path.join(workdir, "resources")
        with open(resources, "w") as f:
            f.write(RESOURCES % {"node": self.node})
        self.env = dict(os.environ, DISPLAY=server.display, XENVIRONMENT=resources)
        self.env.pop("XAPPLRESDIR", None)
        self.stdout_path = stdout_path or os.path.join(workdir, "stdout")
        self.stderr_path = os.path.join(workdir, "stderr")
        with open(self.stdout_path, "wb") as out, open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen([binary] + args, cwd=workdir, env=self.env,
                                         stdout=out, stderr=err, stdin=subprocess.DEVNULL)

    def x(self, *command):
        return subprocess.run(list(command), env=self.env, check=True, capture_output=True,
                              text=True).stdout

    def output(self):
        with open(self.stdout_path, "rb") as f:
            return f.read().decode()

    def errors(self):
        with open(self.stderr_path, "rb") as f:
            return f.read().decode()

    def shell(self, suffix):
        """The top-level window "<node>-suffix" (or the main one) once it is mapped."""
        name = self.node + "-" + suffix if suffix else "pelmo"
        pattern = re.compile(r'^\s*(0x[0-9a-f]+) "%s":.*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$'
                             % re.escape(name))

        def find():
            if self.proc.poll() is not None:
                raise Failure("pelmo ended early with %d:\n%s" % (self.proc.returncode, self.errors()))
            for line in self.x("xwininfo", "-root", "-tree").splitlines():
                m = pattern.match(line)
                if m and "(has no name)" not in line:
                    return m.group(1)
            return None
        return wait_for("window " + name, find)

    def items(self, window):
        """The items of a panel, top to bottom: each a dict with its centre and children."""
        nodes = []
        for line in self.x("xwininfo", "-tree", "-id", window).splitlines():
            m = re.match(r"^(\s*)(0x[0-9a-f]+) .*\s(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$",
                         line)
            if m:
                w, h, x, y = (int(m.group(i)) for i in range(3, 7))
                nodes.append({"depth": len(m.group(1)), "x": x + w // 2, "y": y + h // 2,
                              "top": y, "children": []})
        # The lines below the shell are its one child, the form, whose
        # children are the items.
        root = {"depth": -1, "children": []}
        stack = [root]
        for n in nodes:
            while stack[-1]["depth"] >= n["depth"]:
                stack.pop()
            stack[-1]["children"].append(n)
            stack.append(n)
        form = root["children"][0]
        items = sorted(form["children"], key=lambda n: n["top"])
        for i in items:
            i["children"].sort(key=lambda n: n["top"])
        return items

    def click(self, item):
        self.x("xdotool", "mousemove", str(item["x"]), str(item["y"]), "click", "1")

    def type_into(self, dialog, text):
        value = dialog["children"][1]
        self.x("xdotool", "mousemove", str(value["x"]), str(value["y"]))
        self.x("xdotool", "key", "ctrl+a", "ctrl+k")
        self.x("xdotool", "type", text)
        self.x("xdotool", "key", "Return")

    def wait_output(self, expected):
        """Waits until standard output is expected (a prefix of the whole trace)."""
        def reached():
            out = self.output()
            if len(out) >= len(expected):
                return True
            if not expected.startswith(out):
                raise Failure("trace differs:\n--- expected\n%s--- got\n%s" % (expected, out))
            return False
        wait_for("the trace", reached)
        out = self.output()
        if out != expected:
            raise Failure("trace differs:\n--- expected\n%s--- got\n%s" % (expected, out))

    def quit(self, expected_code=0):
        main = self.items(self.shell(""))
        self.click(main[1])
        try:
            code = self.proc.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise Failure("QUIT did not end pelmo")
        if code != expected_code:
            raise Failure("pelmo ended with %d after QUIT:\n%s" % (code, self.errors()))

    def screenshot(self, window, path, box=None):
        dump = path + ".xwd"
        where = ["-root"] if window == "root" else ["-id", window]
        self.x("xwd", "-silent", *where, "-out", dump)
        xwd2png.convert(dump, path, box)
        os.remove(dump)

    def box(self, windows, margin=4):
        """The rectangle of the screen that holds the windows, with a margin."""
        left = top = 1 << 30
        right = bottom = 0
        for w in windows:
            info = self.x("xwininfo", "-id", w)
            get = lambda key: int(re.search(key + r":\s+(-?\d+)", info).group(1))
            border = get("Border width")
            x, y = get("Absolute upper-left X") - border, get("Absolute upper-left Y") - border
            left, top = min(left, x), min(top, y)
            right = max(right, x + get("Width") + 2 * border)
            bottom = max(bottom, y + get("Height") + 2 * border)
        left, top = max(0, left - margin), max(0, top - margin)
        return left, top, right + margin - left, bottom + margin - top

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def lines_upto(text, marker, count=1):
    """The prefix of text up to the end of the count-th line that starts with marker."""
    end = 0
    for _ in range(count):
        start = text.index(marker, end)
        end = text.index("\n", start) + 1
        # a step's value line follows its header
        if marker.startswith("#step"):
            end = text.index("\n", end) + 1
    return text[:end]


def session(server, pelmo, data, artifacts, work):
    """Every kind of input, both modes, a refused value, reset and quit."""
    expected = open(os.path.join(data, "session.trace")).read()
    p = Pelmo(server, pelmo, work, os.path.join(data, "session.ec"), ["-v", "session.ec"])
    try:
        main = p.shell("")
        inputs_window = p.shell("inputs")
        outputs_window = p.shell("outputs")
        p.wait_output(lines_upto(expected, "#(reset"))
        chmod, reset_in, inc, mode, gain, step = p.items(inputs_window)
        slow, fast = mode["children"][1], mode["children"][2]

        p.click(reset_in)                       # Auto Step: one step with reset true
        p.wait_output(lines_upto(expected, "#step 1"))
        p.type_into(inc, "5")
        p.wait_output(lines_upto(expected, "#step 2"))
        p.type_into(gain, "2.5")
        p.wait_output(lines_upto(expected, "#step 3"))
        p.click(fast)
        p.wait_output(lines_upto(expected, "#step 4"))
        p.type_into(inc, "x1")                  # refused: the step is aborted
        p.wait_output(lines_upto(expected, "#aborted"))
        p.type_into(inc, "2")
        p.wait_output(lines_upto(expected, "#step 5"))

        time.sleep(0.5)  # let the last redraw reach the server before the pictures
        p.screenshot(main, os.path.join(artifacts, "pelmo-main.png"))
        p.screenshot(inputs_window, os.path.join(artifacts, "pelmo-inputs.png"))
        p.screenshot(outputs_window, os.path.join(artifacts, "pelmo-outputs.png"))
        p.screenshot("root", os.path.join(artifacts, "pelmo-windows.png"),
                     p.box([main, inputs_window, outputs_window]))

        p.click(chmod)                          # Compose: nothing happens until STEP
        p.click(reset_in)
        p.type_into(inc, "3")
        p.click(step)
        p.wait_output(lines_upto(expected, "#step 6"))
        p.click(step)
        p.wait_output(lines_upto(expected, "#step 7"))
        p.click(p.items(main)[0])               # reset: Compose stays, reset is off again
        p.wait_output(lines_upto(expected, "#reset"))
        p.click(step)
        p.wait_output(expected)
        p.quit()
    finally:
        p.close()


def verbose_after_file(server, pelmo, data, work):
    """"-v" after the file name traces as well; without it nothing is written."""
    header = "#program counter\n#(reset, inc, mode, gain) returns (n, big, rate, m)\n"
    p = Pelmo(server, pelmo, work + "-v-last", os.path.join(data, "session.ec"),
              ["session.ec", "-v"])
    try:
        p.wait_output(header)
        p.quit()
    finally:
        p.close()
    q = Pelmo(server, pelmo, work + "-quiet", os.path.join(data, "session.ec"), ["session.ec"])
    try:
        inputs = q.items(q.shell("inputs"))
        q.shell("outputs")
        q.click(inputs[1])
        q.quit()
        if q.output() != "":
            raise Failure("without -v pelmo wrote:\n" + q.output())
    finally:
        q.close()


def external_type(server, pelmo, data, work):
    """An external type with declared constants is shown as their choice."""
    expected = open(os.path.join(data, "external_type.trace")).read()
    p = Pelmo(server, pelmo, work + "-external", os.path.join(data, "external_type.ec"),
              ["-v", "external_type.ec"])
    try:
        _, level, on, _ = p.items(p.shell("inputs"))
        p.shell("outputs")
        p.click(level["children"][2])           # high
        p.wait_output(lines_upto(expected, "#step 1"))
        p.click(on)
        p.wait_output(expected)
        p.quit()
        warning = 'Warning, external type "level" interpreted as enumerate\n'
        if p.errors() != warning:
            raise Failure("errors differ:\n--- expected\n%s--- got\n%s" % (warning, p.errors()))
    finally:
        p.close()
    q = Pelmo(server, pelmo, work + "-no-constants", os.path.join(data, "no_constants.ec"),
              ["no_constants.ec"])
    try:
        code = q.proc.wait(timeout=DEADLINE)
        if code != 1 or q.errors() != 'Sorry, type "level" not implemented\n':
            raise Failure("a type without constants ended with %d:\n%s" % (code, q.errors()))
    finally:
        q.close()


def close_each_window(server, pelmo, data, work):
    """Each window, closed by the window manager's request, quits as QUIT does:
    exit 0 and the trace as written so far. The input panel is closed with the
    pointer over a button."""
    expected = lines_upto(open(os.path.join(data, "session.trace")).read(), "#step 1")
    for suffix in ("", "inputs", "outputs"):
        p = Pelmo(server, pelmo, work + "-close-" + (suffix or "main"), os.path.join(data, "session.ec"),
                  ["-v", "session.ec"])
        try:
            windows = {s: p.shell(s) for s in ("", "inputs", "outputs")}
            for w in windows.values():
                if "WM_DELETE_WINDOW" not in p.x("xprop", "-id", w, "WM_PROTOCOLS"):
                    raise Failure("window %s does not take close requests" % w)
            inputs = p.items(windows["inputs"])
            p.click(inputs[1])                  # one step with reset true
            p.wait_output(expected)
            if suffix == "inputs":
                p.x("xdotool", "mousemove", str(inputs[-1]["x"]), str(inputs[-1]["y"]))
            close_request(server.display, int(windows[suffix], 16))
            try:
                code = p.proc.wait(timeout=DEADLINE)
            except subprocess.TimeoutExpired:
                raise Failure("closing window %r did not end pelmo" % suffix)
            if code != 0 or p.errors() or p.output() != expected:
                raise Failure("closing window %r ended with %d:\n%s--- trace\n%s"
                              % (suffix, code, p.errors(), p.output()))
        finally:
            p.close()


def trace_on_full_device(server, pelmo, data, work):
    """A trace that cannot be written is reported once, with its reason, at the
    first write; the session goes on, and ends with exit code 1 through QUIT as
    through a window closed."""
    message = "Can't write file 'stdout': No space left on device\n"
    for end in ("quit", "close"):
        p = Pelmo(server, pelmo, work + "-full-" + end, os.path.join(data, "session.ec"),
                  ["-v", "session.ec"], stdout_path="/dev/full")
        try:
            main = p.shell("")
            inputs = p.items(p.shell("inputs"))
            p.shell("outputs")
            wait_for("the report of the failed header", lambda: p.errors() == message)
            p.click(inputs[1])                  # two steps, not reported again
            p.type_into(inputs[2], "4")
            if end == "quit":
                p.quit(expected_code=1)
            else:
                close_request(server.display, int(main, 16))
                try:
                    p.proc.wait(timeout=DEADLINE)
                except subprocess.TimeoutExpired:
                    raise Failure("closing the main window did not end pelmo")
            if p.proc.returncode != 1 or p.errors() != message:
                raise Failure("%s with the trace on /dev/full ended with %d:\n%s"
                              % (end, p.proc.returncode, p.errors()))
        finally:
            p.close()


def run_command(command):
    if not shutil.which("Xvfb"):
        print("Xvfb not found: skipped")
        return SKIPPED
    server = XServer()
    try:
        return subprocess.run(command, env=dict(os.environ, DISPLAY=server.display)).returncode
    finally:
        server.close()


def main():
    if sys.argv[1] == "--run":
        return run_command(sys.argv[2:])
    pelmo, data, artifacts = sys.argv[1:4]
    for tool in ("Xvfb", "xdotool", "xwininfo", "xwd", "xprop"):
        if not shutil.which(tool):
            print("%s not found: display tests skipped" % tool)
            return SKIPPED
    os.makedirs(artifacts, exist_ok=True)
    work = os.path.join(artifacts, "work")
    shutil.rmtree(work, ignore_errors=True)
    server = XServer()
    try:
        for name, run in (("session", lambda: session(server, pelmo, data, artifacts, work + "-session")),
                          ("verbose after file", lambda: verbose_after_file(server, pelmo, data, work)),
                          ("external type", lambda: external_type(server, pelmo, data, work)),
                          ("close each window", lambda: close_each_window(server, pelmo, data, work)),
                          ("trace on a full device", lambda: trace_on_full_device(server, pelmo, data, work))):
            try:
                run()
            except Failure as e:
                print("%s: %s" % (name, e))
                return 1
            print("%s: ok" % name)
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
