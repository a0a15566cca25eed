#!/usr/bin/env python3
"""The LV2 plug-ins with their own UI in jalv.gtk3, as a user runs them: a private Xvfb, a private
JACK server with the dummy driver and jalv with LV2_PATH on the build's bundle folder. The editor's
window is found by its toolkit's class hint, its face is read from the X screen and compared with
the face image, a screenshot of jalv's window is kept as a PNG file, and a click on the Route
button is read back from the port values jalv holds (saved as a preset through jalv's menu).

Run by ctest:
    jalv_ui_test.py --lv2-path BUILD/lv2 --face resources/bramble_face.png --out-dir DIR
"""

import argparse
import ctypes
import glob
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "editor_e2e"))
from editor_harness import XServer, Xdo, read_png, read_screen, wait_until  # noqa: E402

STEREO = "urn:vextrum:bramble-cascader"
MONO = "urn:vextrum:bramble-cascader-mono"

EDITOR_SIZE = (752, 160)
# Bands of the editor (left, top, right, bottom) where no control lies: only the face shows.
FACE_ONLY_BANDS = [(0, 0, 752, 8), (0, 145, 752, 160), (0, 0, 56, 160), (689, 0, 752, 160)]
# The Route button, which switches the Route port between 0 and 1 on each click.
ROUTE_BUTTON = (395, 8, 437, 50)

START_SECONDS = 30
STOP_SECONDS = 10

# Filled by main() before the tests run.
OPTIONS = None

# The programs, X servers and folders of the tests now, for a test ended by a signal to remove.
RUNNING = set()


def _ended_with_this_process():
    """Run in a child before it starts: the kernel ends it when this script dies, so that not even
    a killed test leaves a JACK server or a jalv behind."""
    libc = ctypes.CDLL(None, use_errno=True)
    pr_set_pdeathsig = 1
    libc.prctl(pr_set_pdeathsig, signal.SIGKILL)


class Process:
    """A program in a process group of its own, its output in a log file; stop() always ends the
    whole group."""

    def __init__(self, command, env, log_path):
        self.command = command
        self.log_path = log_path
        with open(log_path, "wb") as log:
            self.popen = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                          stderr=subprocess.STDOUT, start_new_session=True,
                                          preexec_fn=_ended_with_this_process)
        RUNNING.add(self)

    def running(self):
        return self.popen.poll() is None

    def output(self):
        with open(self.log_path, errors="replace") as log:
            return log.read()

    def stop(self, seconds=STOP_SECONDS):
        """Asks the program to end with SIGTERM; kills the group if it has not ended in time.
        Returns the exit status and whether the program ended by itself."""
        if self not in RUNNING:
            return self.popen.returncode, True
        by_itself = True
        if self.running():
            self._signal_group(signal.SIGTERM)
            try:
                self.popen.wait(seconds)
            except subprocess.TimeoutExpired:
                by_itself = False
        # Whatever the program started goes with it.
        self._signal_group(signal.SIGKILL)
        self.popen.wait()
        RUNNING.discard(self)
        return self.popen.returncode, by_itself

    def _signal_group(self, number):
        try:
            os.killpg(self.popen.pid, number)
        except (ProcessLookupError, PermissionError):
            pass


# X windows.

TREE_LINE = re.compile(
    r'^(?P<indent> *)(?P<id>0x[0-9a-f]+) (?:"(?P<name>.*)"|\(has no name\)): '
    r'\((?P<hint>[^)]*)\)\s+(?P<width>\d+)x(?P<height>\d+)\+-?\d+\+-?\d+'
    r'\s+\+(?P<x>-?\d+)\+(?P<y>-?\d+)$')


class Window:
    def __init__(self, match, top):
        self.id = match.group("id")
        self.name = match.group("name")
        self.hint = re.findall(r'"([^"]*)"', match.group("hint"))
        self.width, self.height = int(match.group("width")), int(match.group("height"))
        self.x, self.y = int(match.group("x")), int(match.group("y"))
        # The top-level window this one is in (itself for a top-level window).
        self.top = top or self


def windows(display):
    """All windows below the root, from xwininfo's tree, with their screen positions."""
    tree = subprocess.run(["xwininfo", "-root", "-tree", "-display", display],
                          capture_output=True, text=True, timeout=10).stdout
    found, top, top_indent = [], None, None
    for line in tree.splitlines():
        match = TREE_LINE.match(line)
        if not match or "the root window" in line:
            continue
        indent = len(match.group("indent"))
        if top_indent is None or indent <= top_indent:
            top_indent, top = indent, None
        window = Window(match, top)
        top = window.top
        found.append(window)
    return found


def viewable(display, window):
    """Whether the window and all its ancestors are mapped."""
    info = subprocess.run(["xwininfo", "-id", window.id, "-display", display],
                          capture_output=True, text=True, timeout=10).stdout
    return "Map State: IsViewable" in info


def editor_window(display):
    """The editor's window on screen: the toolkit names each frame window's class "Plugin0x..."
    after the module's address."""
    for window in windows(display):
        if (window.hint and window.hint[-1].startswith("Plugin0x") and
                (window.width, window.height) == EDITOR_SIZE and viewable(display, window)):
            return window
    return None


def window_named(display, name):
    for window in windows(display):
        if window.name == name and viewable(display, window):
            return window
    return None


# Pictures.

def face_on_screen(path):
    """The face image as the editor's window shows it on a 24-bit screen: each channel
    premultiplied by alpha, channel * alpha >> 8."""
    width, height, rows = read_png(path)
    if (width, height) != EDITOR_SIZE:
        raise AssertionError("%s is %dx%d, not the editor's size" % (path, width, height))
    return [[tuple(channel * pixel[3] >> 8 for channel in pixel[:3]) for pixel in row]
            for row in rows]


def face_difference(shot, origin, face):
    """None when every face-only band of the editor at origin in the shot equals the face; else
    how many pixels differ and the first of them."""
    differing, first = 0, None
    for left, top, right, bottom in FACE_ONLY_BANDS:
        for y in range(top, bottom):
            row = shot[origin[1] + y]
            for x in range(left, right):
                if row[origin[0] + x] != face[y][x]:
                    differing += 1
                    first = first or (x, y, row[origin[0] + x], face[y][x])
    if not differing:
        return None
    return "%d face pixels differ (first at %d,%d: %s instead of %s)" % ((differing,) + first)


def write_png(path, rows):
    """Writes rows of (red, green, blue) pixels as an 8-bit RGB PNG file."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(channel for pixel in row for channel in pixel) for row in rows)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" +
                   chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                   chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


# Presets as jalv saves them.

PRESET_PORT = re.compile(r'lv2:symbol "(\w+)" ;\s*pset:value (\S+)')
PRINTED_CONTROL = re.compile(r"^(\w+) = (-?[0-9.]+)$", re.MULTILINE)


def preset_values(path):
    with open(path) as file:
        return {symbol: float(value) for symbol, value in PRESET_PORT.findall(file.read())}


def printed_controls(output):
    """The control values jalv --print-controls printed first, by port symbol."""
    values = {}
    for symbol, value in PRINTED_CONTROL.findall(output):
        values.setdefault(symbol, float(value))
    return values


class JalvTestCase(unittest.TestCase):
    """One X server and one JACK server for the class; each test runs a jalv of its own."""

    @classmethod
    def setUpClass(cls):
        cls.work = tempfile.TemporaryDirectory(prefix="bramble-jalv-")
        RUNNING.add(cls.work)
        cls.x_server = XServer()
        RUNNING.add(cls.x_server)
        cls.jack = None
        try:
            cls.display = cls.x_server.start()
            cls.xdo = Xdo(cls.display)
            # A server name of this run alone: tests side by side, or a JACK server someone left
            # running, are not this test's server.
            cls.jack_name = "bramble-jalv-%d" % os.getpid()
            cls.jack = Process(["jackd", "--no-realtime", "-n", cls.jack_name, "-d", "dummy",
                                "-r", "48000", "-p", "256"],
                               cls.jack_env(), os.path.join(cls.work.name, "jackd.log"))
            waited = subprocess.run(["jack_wait", "-s", cls.jack_name, "-w", "-t",
                                     str(START_SECONDS)], env=cls.jack_env(),
                                    capture_output=True, text=True, timeout=START_SECONDS + 10)
            if waited.returncode != 0 or not cls.jack.running():
                raise AssertionError("the JACK server did not start:\n" + cls.jack.output())
        except BaseException:
            cls.tearDownClass()
            raise

    @classmethod
    def tearDownClass(cls):
        if cls.jack:
            cls.jack.stop()
        cls.x_server.stop()
        RUNNING.discard(cls.x_server)
        cls.work.cleanup()
        RUNNING.discard(cls.work)

    @classmethod
    def jack_env(cls):
        env = dict(os.environ, JACK_DEFAULT_SERVER=cls.jack_name, JACK_NO_START_SERVER="1")
        env.pop("JACK_PROMISCUOUS_SERVER", None)
        return env

    def jalv_env(self, home):
        env = self.jack_env()
        env.update(DISPLAY=self.display, LV2_PATH=OPTIONS.lv2_path, HOME=home,
                   XDG_CONFIG_HOME=os.path.join(home, ".config"),
                   XDG_CACHE_HOME=os.path.join(home, ".cache"),
                   XDG_DATA_HOME=os.path.join(home, ".local", "share"),
                   # No accessibility bus and no session bus: nothing that would outlive jalv.
                   NO_AT_BRIDGE="1",
                   DBUS_SESSION_BUS_ADDRESS="unix:path=" + os.path.join(home, "no-bus"))
        return env

    def start_jalv(self, plugin):
        """A jalv.gtk3 showing the plug-in's UI; ended with the test, however it ends."""
        home = tempfile.mkdtemp(prefix="home-", dir=self.work.name)
        os.makedirs(os.path.join(home, ".lv2"))
        jalv = Process(["jalv.gtk3", "--print-controls", plugin], self.jalv_env(home),
                       os.path.join(home, "jalv.log"))
        self.addCleanup(jalv.stop)
        jalv.home = home
        editor = wait_until(lambda: editor_window(self.display) or not jalv.running(),
                            START_SECONDS, step=0.1)
        if not jalv.running():
            self.fail("jalv ended before showing the UI:\n" + jalv.output())
        if not editor:
            self.fail("no %dx%d editor window in %d s:\n%s" % (
                EDITOR_SIZE + (START_SECONDS, jalv.output())))
        return jalv

    def keep_screenshot(self, window, name):
        """Writes what the window shows as a PNG file for a person to look at."""
        write_png(os.path.join(OPTIONS.out_dir, name),
                  read_screen(self.display, window.x, window.y, window.width, window.height))

    def check_face(self, screenshot_name=None):
        """Waits until the editor's window shows the face in all its face-only bands, in the same
        place on two looks in a row (jalv lays its window out after the UI is there); a
        screenshot of jalv's window is kept as a PNG file, if named, either way. Returns the
        editor's window as it is then."""
        face = face_on_screen(OPTIONS.face)
        looks = []

        def look():
            editor = editor_window(self.display)
            if not editor:
                looks.append((None, None, None, "the editor's window has gone"))
                return False
            top = editor.top
            place = (editor.x, editor.y, top.x, top.y, top.width, top.height)
            shot = read_screen(self.display, top.x, top.y, top.width, top.height)
            origin = (editor.x - top.x, editor.y - top.y)
            if (origin[0] < 0 or origin[1] < 0 or origin[0] + EDITOR_SIZE[0] > top.width or
                    origin[1] + EDITOR_SIZE[1] > top.height):
                difference = "the editor lies outside jalv's window"
            else:
                difference = face_difference(shot, origin, face)
            looks[:] = looks[-1:] + [(editor, place, shot, difference)]
            return (difference is None and len(looks) == 2 and looks[0][1] == place and
                    looks[0][3] is None)

        matched = wait_until(look, START_SECONDS, step=0.2)
        editor, _, shot, difference = looks[-1]
        path = os.path.join(OPTIONS.out_dir, screenshot_name or "jalv-face-mismatch.png")
        if shot and (screenshot_name or not matched):
            write_png(path, shot)
        if not matched:
            self.fail("the editor does not show its face: %s; screenshot %s" % (difference, path))
        return editor

    def check_clean_end(self, jalv):
        status, by_itself = jalv.stop()
        self.assertTrue(by_itself, "jalv did not end on SIGTERM:\n" + jalv.output())
        self.assertEqual(status, 0, "jalv's exit status:\n" + jalv.output())

    # jalv's Save Preset dialog, reached through the keyboard.

    def focus(self, window):
        subprocess.run(["xdotool", "windowfocus", "--sync", window.id], env=self.xdo.env,
                       timeout=10, check=True)

    def save_preset(self, jalv, main, name):
        """Saves the plug-in's port values as jalv holds them, through Presets > Save Preset... of
        jalv's main window; returns them by port symbol. Keys go to the focused window and a
        window that is only just mapped may not take them yet, so each step is tried again until
        it shows."""
        dialog = None
        for _ in range(3):
            self.focus(main)
            self.xdo.key("alt+p")
            time.sleep(0.5)
            # The menu's first item.
            self.xdo.key("Return")
            dialog = wait_until(lambda: window_named(self.display, "Save Preset"), 10, step=0.1)
            if dialog:
                break
            self.xdo.key("Escape")
        self.assertIsNotNone(dialog, "jalv showed no Save Preset dialog")
        pattern = os.path.join(jalv.home, ".lv2", "*.preset.lv2", name + ".ttl")
        saved = None
        for _ in range(3):
            self.focus(dialog)
            time.sleep(0.3)
            self.xdo.key("ctrl+a")
            self.xdo.type(name)
            self.xdo.key("Return")
            saved = wait_until(lambda: glob.glob(pattern), 5, step=0.1)
            if saved:
                break
        self.assertTrue(saved, "jalv saved no preset:\n" + jalv.output())
        self.assertTrue(wait_until(lambda: not window_named(self.display, "Save Preset"), 10),
                        "the Save Preset dialog stayed open")
        # The file is written by the time the dialog has gone.
        return preset_values(saved[0])

    # The tests.

    def test_jalv_shows_the_stereo_plugins_own_editor_with_its_face(self):
        jalv = self.start_jalv(STEREO)
        self.check_face("jalv-bramble-cascader.png")
        self.check_clean_end(jalv)

    def test_jalv_shows_the_mono_plugins_own_editor_with_its_face(self):
        jalv = self.start_jalv(MONO)
        self.check_face("jalv-bramble-cascader-mono.png")
        self.check_clean_end(jalv)

    def test_a_click_on_the_route_button_sets_only_the_route_port_jalv_holds(self):
        jalv = self.start_jalv(STEREO)
        editor = self.check_face()
        centre = (editor.x + (ROUTE_BUTTON[0] + ROUTE_BUTTON[2]) // 2,
                  editor.y + (ROUTE_BUTTON[1] + ROUTE_BUTTON[3]) // 2)
        with self.xdo.button_held(centre):
            time.sleep(0.15)
        after = self.save_preset(jalv, editor.top, "clicked")
        self.keep_screenshot(editor.top, "jalv-bramble-cascader-after-click.png")
        self.check_clean_end(jalv)
        before = printed_controls(jalv.output())
        self.assertEqual(before.get("route"), 0.0, "at the start:\n" + jalv.output())
        self.assertEqual(after.get("route"), 1.0, "the Route port after the click")
        self.assertEqual(set(after), set(before))
        for symbol, value in before.items():
            if symbol != "route":
                self.assertAlmostEqual(after[symbol], value, places=4, msg=symbol)


def end_on_signal(number, _frame):
    """Ends what the tests started, then the script: a test told to stop leaves nothing behind."""
    kinds = (Process, XServer, tempfile.TemporaryDirectory)
    for kind in kinds:
        for running in [r for r in RUNNING if isinstance(r, kind)]:
            if kind is Process:
                running.stop(seconds=1)
            elif kind is XServer:
                running.stop()
            else:
                running.cleanup()
    os._exit(128 + number)


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--lv2-path", required=True)
    parser.add_argument("--face", required=True)
    parser.add_argument("--out-dir", required=True)
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.lv2_path = os.path.abspath(OPTIONS.lv2_path)
    os.makedirs(OPTIONS.out_dir, exist_ok=True)
    signal.signal(signal.SIGTERM, end_on_signal)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
