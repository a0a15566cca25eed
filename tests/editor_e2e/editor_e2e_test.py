#!/usr/bin/env python3
"""The plug-in's editor in a real window, driven through vsthost --editor with real X input:
natively in an X11 window, the Windows build under Wine. Run by ctest of the native and the win64
build:
    editor_e2e_test.py --vsthost vsthost --plugin QRV_BrambleCascader.so
    editor_e2e_test.py --vsthost vsthost.exe --wine-run wine-run.sh --plugin QRV_BrambleCascader.dll
With --scale 2 (or 3) vsthost tells the editor that scale: the controls' rectangles, the points
clicked and the distances dragged are the same editor coordinates in window pixels at that scale,
and the pictures are compared with the artwork drawn for it (bramble_*@2x.png). Unittest names
after the options pick classes or tests, e.g. "--scale 2 KnobGestures Pictures".
The helpers (X server, xdotool input, commands, callback log, screen and PNG reading) are in
editor_harness.py.
"""

import collections
import functools
import os
import time

from editor_harness import (AUTOMATE, BEGIN_EDIT, END_EDIT, MODIFIER, VKEY, EditorTestCase,
                            build_path, gestures, main, px, read_png, scale, tool_path,
                            under_wine, wait_until)

RESOURCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
FACE_PNG = os.path.join(RESOURCES, "bramble_face.png")
KNOB_PNG = os.path.join(RESOURCES, "bramble_knob.png")
POWER_PNG = os.path.join(RESOURCES, "bramble_power_button.png")
ROUTE_PNG = os.path.join(RESOURCES, "bramble_route_button.png")

Control = collections.namedtuple("Control", "kind rect parameter")

# The editor's controls by tag: rectangles (left, top, right, bottom) in editor coordinates (the
# window's pixels at 1x), right and bottom exclusive, and the parameter each one drives.
CONTROLS = {
    1: Control("knob", (56, 80, 120, 144), 9),
    2: Control("knob", (624, 80, 688, 144), 10),
    3: Control("knob", (544, 32, 608, 96), 1),
    4: Control("knob", (144, 80, 208, 144), 3),
    5: Control("knob", (216, 80, 280, 144), 4),
    6: Control("knob", (312, 80, 376, 144), 6),
    7: Control("knob", (384, 80, 448, 144), 7),
    8: Control("knob", (456, 80, 520, 144), 8),
    9: Control("field", (64, 60, 112, 76), 9),
    10: Control("field", (632, 60, 680, 76), 10),
    11: Control("field", (552, 12, 600, 28), 1),
    12: Control("field", (152, 60, 200, 76), 3),
    13: Control("field", (224, 60, 272, 76), 4),
    14: Control("field", (320, 60, 368, 76), 6),
    15: Control("field", (392, 60, 440, 76), 7),
    16: Control("field", (464, 60, 512, 76), 8),
    17: Control("button", (227, 8, 269, 50), 2),
    18: Control("button", (467, 8, 509, 50), 5),
    19: Control("button", (395, 8, 437, 50), 0),
}
INPUT_KNOB, ASYMMETRY_KNOB, INPUT_FIELD, ASYMMETRY_FIELD = 1, 3, 9, 11
SHAPER_BUTTON, ROUTE_BUTTON = 17, 19
BUTTON_IMAGES = {17: POWER_PNG, 18: POWER_PNG, 19: ROUTE_PNG}

# Spots of the face that no control covers.
FACE_SPOTS = [(10, 10), (20, 100), (300, 150), (700, 150)]

EDITOR_SIZE = (752, 160)
KNOB_FRAMES = 61
KNOB_SIZE = 64
BUTTON_SIZE = 42
FIELD_TEXT = (0, 255, 0)
HOST_IDLE = 3
# The tool's log line of the end of an effect (which answers 1 after deleting itself).
EFFECT_CLOSED = "opcode 1 (effClose) -> 1"
# One editor coordinate of a linear drag (a pixel at 1x, two at 2x) moves a knob by 1/200 of its
# range.
UNIT_STEP = 1.0 / 200


def pixel_rect(rect, at=None):
    return tuple(px(coordinate, at) for coordinate in rect)


def control_rect(tag, at=None):
    """A control's rectangle in window pixels at the scale (default: the run's)."""
    return pixel_rect(CONTROLS[tag].rect, at)


def face_spots(at=None):
    return [(px(x, at), px(y, at)) for x, y in FACE_SPOTS]


def editor_size(at=None):
    return tuple(px(length, at) for length in EDITOR_SIZE)


def artwork(path, at=None):
    """The image drawn for the scale: bramble_face@2x.png for bramble_face.png at 2x. Only
    whole scales have artwork that the editor shows pixel for pixel."""
    at = scale() if at is None else at
    if at != int(at):
        raise ValueError("no artwork is shown unchanged at %g" % at)
    if at == 1:
        return path
    stem, extension = os.path.splitext(path)
    return "%s@%dx%s" % (stem, at, extension)


def shown(pixel):
    """An opaque image pixel as the editor shows it: images are premultiplied by alpha / 256."""
    return tuple(c * 255 >> 8 for c in pixel[:3])


@functools.lru_cache(maxsize=None)
def decoded(path):
    return read_png(path)[2]


def image(path, at=None):
    """The rows of pixels of the image's artwork for the scale (default: the run's)."""
    return decoded(artwork(path, at))


def opaque_pixels(path, first_row, height, at=None):
    """{(x, y): colour on screen} of the fully opaque pixels of a band of an image's artwork."""
    rows = image(path, at)[first_row:first_row + height]
    return {(x, y): shown(pixel) for y, row in enumerate(rows) for x, pixel in enumerate(row)
            if pixel[3] == 255}


def knob_pixels(value, at=None):
    """What a knob shows of its film strip frame for a value (one that is no frame boundary)."""
    size = px(KNOB_SIZE, at)
    return opaque_pixels(KNOB_PNG, int(value * (KNOB_FRAMES - 1)) * size, size, at)


def button_pixels(tag, on, at=None):
    size = px(BUTTON_SIZE, at)
    return opaque_pixels(BUTTON_IMAGES[tag], size if on else 0, size, at)


def blends(colour, one, other):
    """Whether each channel of the colour lies between those of two others."""
    return all(min(a, b) <= c <= max(a, b) for c, a, b in zip(colour, one, other))


def differences(rows, expected):
    """The points of expected whose colour the pixel rows do not show."""
    return [point for point, colour in expected.items() if rows[point[1]][point[0]] != colour]


def crop(rows, rect):
    left, top, right, bottom = rect
    return [row[left:right] for row in rows[top:bottom]]


def centre(tag, at=None):
    """A control's centre in window pixels."""
    left, top, right, bottom = control_rect(tag, at)
    return (left + right) // 2, (top + bottom) // 2


def gesture_on(parameter):
    return [("begin-edit", parameter), ("automate", parameter), ("end-edit", parameter)]


class EditorTest(EditorTestCase):
    def open_editor(self):
        """A started editor that has drawn its face."""
        editor = self.start_editor()
        x, y = face_spots()[0]
        self.assertTrue(editor.pump_until(
            lambda: editor.pixel(x, y) == shown(image(FACE_PNG)[y][x])))
        return editor

    def area(self, editor, tag, origin=None, at=None):
        return editor.screen_area(control_rect(tag, at), origin)

    def assertPixels(self, rows, expected, what):
        wrong = differences(rows, expected)
        if wrong:
            x, y = wrong[0]
            self.fail("%s: %d of %d pixels differ; (%d, %d) shows %s instead of %s" %
                      (what, len(wrong), len(expected), x, y, rows[y][x], expected[x, y]))

    def assertShowsSoon(self, editor, tag, expected, at=None):
        """The control shows the expected pixels once the window has run a while."""
        editor.pump_until(lambda: not differences(self.area(editor, tag, at=at), expected))
        self.assertPixels(self.area(editor, tag, at=at), expected, "control %d" % tag)

    def assertValueSoon(self, editor, parameter, value, delta=1e-6):
        """The parameter reaches the value once the window has handled the input."""
        editor.pump_until(lambda: abs(editor.get(parameter) - value) <= delta)
        self.assertAlmostEqual(editor.get(parameter), value, delta=delta)


class EditorSmoke(EditorTest):
    def test_the_editor_shows_its_face_toggles_the_route_and_survives_open_close_cycles(self):
        editor = self.start_editor()
        self.assertEqual(editor.rect()[2:], editor_size())
        face = image(FACE_PNG)
        first_x, first_y = face_spots()[0]
        self.assertTrue(editor.pump_until(
            lambda: editor.pixel(first_x, first_y) == shown(face[first_y][first_x])))
        for x, y in face_spots():
            self.assertEqual(editor.pixel(x, y), shown(face[y][x]), (x, y))

        route = editor.get(0)
        editor.mark()
        editor.click(self.xdo, *centre(ROUTE_BUTTON))
        self.assertTrue(editor.pump_until(lambda: editor.get(0) != route))
        self.assertEqual(editor.get(0), 1.0 - route)
        self.assertEqual(gestures(editor.callbacks()), gesture_on(0))

        cycles = 20
        before = editor.resources()
        editor.ok("cycle %d" % cycles)
        after = editor.resources()
        growth = {key: after[key] - before[key] for key in before}
        # The GDI probe counts what the system caches as well; one object left behind per cycle
        # would add as many as there were cycles. Every other measure stays exactly.
        self.assertLess(growth.pop("gdi", 0), cycles, (before, after))
        self.assertEqual(growth, dict.fromkeys(growth, 0), (before, after))
        self.assertEqual(editor.quit(), 0)


class KnobGestures(EditorTest):
    def drag_up(self, editor, tag, up, right=0):
        """A drag from the knob's centre, by distances in editor coordinates."""
        x, y = centre(tag)
        editor.drag(self.xdo, (x, y), (x + px(right), y - px(up)))

    def test_dragging_the_input_knob_shows_its_text_during_the_gesture_as_one_edit_of_9(self):
        editor = self.open_editor()
        origin = editor.rect()[:2]
        field_before = self.area(editor, INPUT_FIELD)
        x, y = centre(INPUT_KNOB)
        top = (origin[0] + x, origin[1] + y - px(30))
        # Clockwise from the top, which is the value the knob has already.
        right = (top[0] + px(30), top[1] + px(20))
        editor.mark()
        with self.xdo.button_held(top):
            self.xdo.move_in_steps(top, right)
            # The tool is held in the knob's loop: the screen is read around it.
            self.assertTrue(wait_until(
                lambda: self.area(editor, INPUT_FIELD, origin) != field_before, 5))
            time.sleep(0.3)
            field_during = self.area(editor, INPUT_FIELD, origin)
        value = editor.get(9)
        self.assertGreater(value, 0.7)
        self.assertNotEqual(editor.display_text(9), "0.0")
        self.assertEqual(self.area(editor, INPUT_FIELD), field_during)

        calls = editor.callbacks()
        marks = gestures(calls)
        self.assertEqual([marks[0], marks[-1]], [("begin-edit", 9), ("end-edit", 9)])
        self.assertEqual(set(marks[1:-1]), {("automate", 9)})
        begin = [c.opcode for c in calls].index(BEGIN_EDIT)
        end = [c.opcode for c in calls].index(END_EDIT)
        # Between the two only the knob's own changes and the host's idle calls.
        between = [c for c in calls[begin + 1:end] if c.opcode != HOST_IDLE]
        self.assertEqual({(c.opcode, c.index) for c in between}, {(AUTOMATE, 9)})
        self.assertAlmostEqual(between[-1].opt, value, places=5)
        self.assertEqual(editor.quit(), 0)

    def test_linear_drags_take_200_units_for_the_range_and_300_with_shift_held(self):
        # A unit is a pixel at 1x, two pixels at 2x.
        editor = self.open_editor()
        editor.ok("knob-mode 2")
        start = 0.3
        cases = [  # keys held, units up, units right, change
            ((), 100, 0, 0.5),
            ((), 0, 100, 0.5),
            ((), -40, 0, -0.2),
            (("shift",), 100, 0, 1.0 / 3),
        ]
        for keys, up, right, change in cases:
            with self.subTest(keys=keys, up=up, right=right):
                editor.set(9, start)
                editor.pump(100)
                with self.xdo.holding(*keys):
                    self.drag_up(editor, INPUT_KNOB, up, right)
                self.assertValueSoon(editor, 9, start + change, delta=UNIT_STEP)
        self.assertEqual(editor.quit(), 0)

    def test_shift_pressed_in_mid_drag_goes_on_from_the_value_reached_in_finer_steps(self):
        editor = self.open_editor()
        editor.ok("knob-mode 2")
        editor.set(9, 0.2)
        editor.pump(100)
        x, y = editor.screen_point(*centre(INPUT_KNOB))
        with self.xdo.button_held((x, y)):
            self.xdo.move_in_steps((x, y), (x, y - px(40)), steps=4)
            with self.xdo.holding("shift"):
                # The knob takes the new step with the first move after the change.
                time.sleep(0.2)
                self.xdo.move_in_steps((x, y - px(40)), (x, y - px(41)), steps=1,
                                       step_seconds=0.1)
                self.xdo.move_in_steps((x, y - px(41)), (x, y - px(100)), steps=6)
        # 41 units at 1/200 and 59 at 1/300; a jump would have put all 100 at 1/300.
        self.assertValueSoon(editor, 9, 0.2 + 41 / 200 + 59 / 300, delta=UNIT_STEP / 2)
        self.assertEqual(editor.quit(), 0)

    def test_the_knob_mode_set_on_a_second_instance_makes_the_first_drag_linearly(self):
        editor = self.open_editor()
        editor.ok("instance 2")
        editor.ok("knob-mode 2")
        editor.ok("instance 1")
        editor.set(9, 0.2)
        editor.pump(100)
        # Circular, a press at the centre and a drag straight up would end at 0.5.
        self.drag_up(editor, INPUT_KNOB, 100)
        self.assertValueSoon(editor, 9, 0.7, delta=UNIT_STEP)
        self.assertEqual(editor.quit(), 0)

    def test_a_control_click_resets_a_knob_to_the_middle_in_one_edit(self):
        editor = self.open_editor()
        editor.set(9, 0.2)
        editor.pump(100)
        editor.mark()
        with self.xdo.holding("ctrl"):
            # Without control, a click at the centre of a circular knob would turn it to 0.83.
            editor.click_polling(self.xdo, *centre(INPUT_KNOB))
        self.assertValueSoon(editor, 9, 0.5)
        self.assertEqual(gestures(editor.callbacks()), gesture_on(9))
        self.assertEqual(editor.quit(), 0)

    def test_a_wheel_notch_over_a_knob_moves_it_by_a_tenth_and_a_hundredth_with_shift(self):
        editor = self.open_editor()
        self.xdo.move(*editor.screen_point(*centre(INPUT_KNOB)))
        for keys, notches, change in [((), 1, 0.1), ((), -1, -0.1), (("shift",), 1, 0.01)]:
            with self.subTest(keys=keys, notches=notches):
                editor.set(9, 0.5)
                editor.mark()
                with self.xdo.holding(*keys):
                    self.xdo.wheel(notches)
                    self.assertValueSoon(editor, 9, 0.5 + change)
                self.assertEqual(gestures(editor.callbacks()), gesture_on(9))
        self.assertEqual(editor.quit(), 0)

    def test_arrow_keys_from_the_host_move_the_clicked_knob_by_a_tenth_or_with_shift_a_hundredth(
            self):
        editor = self.open_editor()
        # No knob has the focus yet.
        self.assertEqual(editor.send(f"key {VKEY['Up']} 0"), "ok 0 0")
        editor.click_polling(self.xdo, *centre(INPUT_KNOB))
        editor.pump(100)
        editor.set(9, 0.5)
        cases = [  # key command, handled, value after
            (f"key {VKEY['Up']} 0", 1, 0.6),
            (f"key {VKEY['Left']} 0", 1, 0.5),
            (f"key {VKEY['Right']} {MODIFIER['Shift']}", 1, 0.51),
            (f"key {VKEY['Down']} {MODIFIER['Shift']}", 1, 0.5),
            (f"key {VKEY['Down']} 0", 1, 0.4),
            ("key 0 0 97", 0, 0.4),  # 'a'
        ]
        for command, handled, value in cases:
            with self.subTest(command=command):
                editor.mark()
                self.assertEqual(editor.ok(command)[0], str(handled))
                self.assertAlmostEqual(editor.get(9), value, places=5)
                self.assertEqual(gestures(editor.callbacks()), gesture_on(9) if handled else [])
        editor.set(9, 1.0)
        self.assertEqual(editor.ok(f"key {VKEY['Up']} 0")[0], "1")
        self.assertEqual(editor.get(9), 1.0)
        self.assertEqual(editor.quit(), 0)


class ButtonsAndFields(EditorTest):
    def test_the_route_button_toggles_parameter_0_on_and_off_with_one_edit_each(self):
        editor = self.open_editor()
        for expected in (1.0, 0.0):
            editor.mark()
            editor.click(self.xdo, *centre(ROUTE_BUTTON))
            self.assertValueSoon(editor, 0, expected)
            self.assertEqual(gestures(editor.callbacks()), gesture_on(0))
        self.assertEqual(editor.quit(), 0)

    def type_into(self, editor, tag, text):
        """Opens a field's edit window with a click and types over its selected text."""
        editor.click(self.xdo, *centre(tag))
        editor.pump(100)
        self.xdo.type(text)
        editor.pump(100)

    def test_a_value_typed_into_the_asymmetry_field_is_committed_by_enter_or_a_click_elsewhere(
            self):
        editor = self.open_editor()
        self.type_into(editor, ASYMMETRY_FIELD, "25")
        self.xdo.key("Return")
        self.assertValueSoon(editor, 1, 0.75)
        self.assertShowsSoon(editor, ASYMMETRY_KNOB, knob_pixels(0.75))

        # Typed over the selected "25": 10, not 2510.
        self.type_into(editor, ASYMMETRY_FIELD, "10")
        editor.click(self.xdo, *face_spots()[1])
        self.assertValueSoon(editor, 1, 0.6)

        self.type_into(editor, ASYMMETRY_FIELD, "40")
        self.xdo.key("Escape")
        editor.pump(200)
        self.assertEqual(editor.get(1), 0.6)
        self.xdo.key("Return")
        self.assertValueSoon(editor, 1, 0.9)
        self.assertEqual(editor.quit(), 0)


class QuickClicks(EditorTest):
    """Taps of a touchpad: the press and the release arrive at once, while the tool is busy
    elsewhere (both wait for it) or idle. A control takes the press as the start of a click
    however soon the release follows, as it takes a slow click."""

    def tap(self, editor, tag, busy, keys=()):
        """A tap at a control's centre with the keys held until the editor has handled it."""
        self.xdo.move(*editor.screen_point(*centre(tag)))
        with self.xdo.holding(*keys):
            if busy:
                with editor.busy():
                    self.xdo.tap()
            else:
                self.xdo.tap()
            editor.pump(200)

    def test_a_tap_on_the_route_button_toggles_it_with_one_edit_whether_busy_or_idle(self):
        editor = self.open_editor()
        for busy, start in [(True, 0.0), (False, 1.0)]:
            with self.subTest(busy=busy):
                editor.set(0, start)
                editor.pump(100)
                editor.mark()
                self.tap(editor, ROUTE_BUTTON, busy)
                self.assertValueSoon(editor, 0, 1.0 - start)
                self.assertEqual(gestures(editor.callbacks()), gesture_on(0))
        self.assertEqual(editor.quit(), 0)

    def test_a_tap_on_a_value_field_opens_its_edit_field_for_a_typed_value_and_return(self):
        editor = self.open_editor()
        for busy, text, value in [(True, "25", 0.75), (False, "10", 0.6)]:
            with self.subTest(busy=busy):
                self.tap(editor, ASYMMETRY_FIELD, busy)
                editor.pump(100)
                self.xdo.type(text)
                editor.pump(100)
                self.xdo.key("Return")
                self.assertValueSoon(editor, 1, value)
        self.assertEqual(editor.quit(), 0)

    def test_a_control_tap_on_a_knob_resets_it_to_the_middle_in_one_edit(self):
        editor = self.open_editor()
        for busy in (True, False):
            with self.subTest(busy=busy):
                editor.set(9, 0.2)
                editor.pump(100)
                editor.mark()
                self.tap(editor, INPUT_KNOB, busy, keys=("ctrl",))
                self.assertValueSoon(editor, 9, 0.5)
                self.assertEqual(gestures(editor.callbacks()), gesture_on(9))
        self.assertEqual(editor.quit(), 0)


class HostChanges(EditorTest):
    def test_host_automation_is_drawn_at_the_next_idle_and_changes_of_a_closed_editor_on_open(
            self):
        editor = self.open_editor()
        editor.ok("idle-timer off")
        knob_before = self.area(editor, INPUT_KNOB)
        field_before = self.area(editor, INPUT_FIELD)
        editor.set(9, 0.875)
        editor.pump(300)
        self.assertEqual(self.area(editor, INPUT_KNOB), knob_before)
        self.assertEqual(self.area(editor, INPUT_FIELD), field_before)
        editor.ok("idle")
        self.assertShowsSoon(editor, INPUT_KNOB, knob_pixels(0.875))
        self.assertNotEqual(self.area(editor, INPUT_FIELD), field_before)

        editor.ok("idle-timer on")
        editor.ok("close")
        editor.set(9, 0.125)
        editor.ok("open")
        self.assertShowsSoon(editor, INPUT_KNOB, knob_pixels(0.125))
        self.assertEqual(editor.quit(), 0)


class Pictures(EditorTest):
    def screenshot(self, editor, name):
        # The runs at other scales may run beside this one in the same folder.
        path = build_path("%s@%gx.png" % (name, scale()))
        self.assertEqual(editor.ok("screenshot " + tool_path(path)),
                         [str(length) for length in editor_size()])
        return read_png(path)[2]

    def assertControlShows(self, picture, tag, expected):
        self.assertPixels(crop(picture, control_rect(tag)), expected, "control %d" % tag)

    def test_a_screenshot_shows_the_knob_frames_the_button_states_and_green_field_texts(self):
        editor = self.open_editor()
        editor.pump(300)
        picture = self.screenshot(editor, "editor-e2e-defaults")
        for tag in range(1, 9):
            self.assertControlShows(picture, tag, knob_pixels(0.5))
        for tag, on in [(17, True), (18, True), (19, False)]:
            self.assertControlShows(picture, tag, button_pixels(tag, on))
        face = image(FACE_PNG)
        # GDI lets the system smooth the text of the default font quality, which Wine does at
        # the larger size of 2x: there the text's edges blend the field's colour into the face.
        smoothed = under_wine() and scale() != 1
        for tag in range(9, 17):
            left, top, right, bottom = control_rect(tag)
            text = {(x, y): picture[y][x] for y in range(top, bottom)
                    for x in range(left, right) if picture[y][x] != shown(face[y][x])}
            # The text is drawn straight onto the face, in the field's colour.
            if not smoothed:
                self.assertEqual(set(text.values()), {FIELD_TEXT}, tag)
                continue
            self.assertIn(FIELD_TEXT, text.values(), tag)
            for (x, y), colour in text.items():
                self.assertTrue(blends(colour, shown(face[y][x]), FIELD_TEXT),
                                (tag, x, y, colour))

        for tag in (SHAPER_BUTTON, ROUTE_BUTTON):
            editor.click(self.xdo, *centre(tag))
        self.assertValueSoon(editor, 0, 1.0)
        self.assertValueSoon(editor, 2, 0.0)
        editor.pump(300)
        picture = self.screenshot(editor, "editor-e2e-switched")
        self.assertControlShows(picture, SHAPER_BUTTON, button_pixels(SHAPER_BUTTON, False))
        self.assertControlShows(picture, ROUTE_BUTTON, button_pixels(ROUTE_BUTTON, True))
        self.assertEqual(editor.quit(), 0)


class ScaleChanges(EditorTest):
    def test_the_scale_sent_while_open_resizes_the_window_and_redraws_the_face_at_2x_and_back(
            self):
        if scale() != 1:
            self.skipTest("it starts at 1x itself: the run at 1x has it")
        editor = self.start_editor(at=1)
        self.assertEqual(editor.rect()[2:], editor_size(1))
        for at in (2, 1):
            with self.subTest(at=at):
                size = editor_size(at)
                self.assertEqual(editor.ok("scale %d" % at), ["1"] + [str(n) for n in size])
                self.assertEqual(editor.rect()[2:], size)
                face = image(FACE_PNG, at)
                expected = {spot: shown(face[spot[1]][spot[0]]) for spot in face_spots(at)}
                editor.pump_until(lambda: {s: editor.pixel(*s) for s in expected} == expected)
                self.assertEqual({spot: editor.pixel(*spot) for spot in expected}, expected)
                self.assertShowsSoon(editor, INPUT_KNOB, knob_pixels(0.5, at), at)
                # Clicks land on the controls where they are drawn now.
                route = editor.get(0)
                editor.click(self.xdo, *centre(ROUTE_BUTTON, at))
                self.assertValueSoon(editor, 0, 1.0 - route)
                self.assertShowsSoon(editor, ROUTE_BUTTON,
                                     button_pixels(ROUTE_BUTTON, route == 0.0, at), at)
        self.assertEqual(editor.quit(), 0)


class GesturesAtEveryScale(EditorTest):
    def test_clicks_taps_drags_and_wheel_notches_do_the_same_at_1_1_5_and_2(self):
        """The same gestures in editor units, made in the window's pixels at each scale, set the
        same values: at 1.5 too, whose picture is reduced from the 2x artwork."""
        if scale() != 1:
            self.skipTest("it chooses its scales itself: the run at 1x has it")
        outcomes = {}
        for at in (1, 1.5, 2):
            editor = self.start_editor(at=at)
            self.assertEqual(editor.rect()[2:], editor_size(at))
            editor.ok("knob-mode 2")
            editor.pump(300)
            # A held click and a tap on the route button.
            editor.click(self.xdo, *centre(ROUTE_BUTTON, at))
            editor.pump_until(lambda: editor.get(0) == 1.0)
            held = editor.get(0)
            self.xdo.move(*editor.screen_point(*centre(ROUTE_BUTTON, at)))
            self.xdo.tap()
            editor.pump_until(lambda: editor.get(0) == 0.0)
            tapped = editor.get(0)
            # A linear drag of the input knob 60 units up.
            editor.set(9, 0.2)
            editor.pump(100)
            x, y = centre(INPUT_KNOB, at)
            editor.drag(self.xdo, (x, y), (x, y - px(60, at)))
            editor.pump_until(lambda: editor.get(9) > 0.45)
            dragged = editor.get(9)
            # Two wheel notches over the asymmetry knob.
            editor.set(1, 0.5)
            editor.pump(100)
            self.xdo.move(*editor.screen_point(*centre(ASYMMETRY_KNOB, at)))
            self.xdo.wheel(2)
            editor.pump_until(lambda: editor.get(1) > 0.65)
            turned = editor.get(1)
            outcomes[at] = (held, tapped, round(dragged / UNIT_STEP), turned)
            self.assertEqual(editor.quit(), 0)
        self.assertEqual(outcomes[1], (1.0, 0.0, round(0.5 / UNIT_STEP), outcomes[1][3]))
        self.assertAlmostEqual(outcomes[1][3], 0.7, places=5)
        for at in (1.5, 2):
            self.assertEqual(outcomes[at], outcomes[1], "at %g" % at)


class Robustness(EditorTest):
    # Heap caches may keep a little memory after the warm-up (the heap's top may hold a freed
    # window-sized buffer or not, 1.9 MB at 2x); a leak per cycle would not fit.
    MEMORY_SLACK = 1 << 20

    def assertNothingGrows(self, editor, before):
        resources = editor.resources()
        self.assertEqual(resources, before[0])
        self.assertLess(editor.memory() - before[1], self.MEMORY_SLACK * max(scale(), 1) ** 2)

    def test_200_open_close_cycles_in_one_and_in_two_instances_leave_nothing_behind(self):
        editor = self.open_editor()
        editor.ok("cycle 20")
        before = editor.resources(), editor.memory()
        editor.ok("cycle 200")
        self.assertNothingGrows(editor, before)

        editor.ok("instance 2")
        # Warmed up as the cycles run then, in turns: after the second instance's first cycles
        # alone the heap could still take up to three window-sized buffers.
        for _ in range(2):
            for number in (1, 2):
                editor.ok("instance %d" % number)
                editor.ok("cycle 20")
        before = editor.resources(), editor.memory()
        for number in (1, 2):
            editor.ok("instance %d" % number)
            editor.ok("cycle 200")
        self.assertNothingGrows(editor, before)
        for number in (1, 2):
            editor.ok("instance %d" % number)
            editor.set(9, 0.875)
            self.assertShowsSoon(editor, INPUT_KNOB, knob_pixels(0.875))
        self.assertEqual(editor.quit(), 0)

    def test_an_effect_whose_editor_is_closed_is_closed_at_the_end_and_the_run_exits_0(self):
        editor = self.open_editor()
        editor.ok("close")
        self.assertEqual(editor.quit(), 0)
        self.assertEqual(editor.dispatch_log, [EFFECT_CLOSED])

    def test_two_open_editors_draw_and_react_and_one_still_draws_after_the_other_closes(self):
        editor = self.open_editor()
        editor.ok("instance 2")
        for number in (1, 2):
            editor.ok("instance %d" % number)
            self.assertShowsSoon(editor, INPUT_KNOB, knob_pixels(0.5))
            self.assertEqual(editor.get(0), 0.0)
            editor.click(self.xdo, *centre(ROUTE_BUTTON))
            self.assertValueSoon(editor, 0, 1.0)
            self.assertShowsSoon(editor, ROUTE_BUTTON, button_pixels(ROUTE_BUTTON, True))
        # The first editor's frame registered the window class; the second one keeps it.
        editor.ok("instance 1")
        editor.ok("close")
        editor.ok("instance 2")
        editor.ok("idle-timer off")
        editor.set(9, 0.875)
        editor.ok("idle")
        self.assertShowsSoon(editor, INPUT_KNOB, knob_pixels(0.875))
        self.assertEqual(editor.quit(), 0)
        self.assertEqual(editor.dispatch_log, [EFFECT_CLOSED] * 2)


if __name__ == "__main__":
    main()
