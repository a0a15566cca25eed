#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz targets into tests/fuzz/corpus/<target>/.

The seeds are typical inputs: host sessions for the dispatcher, the editor's pictures and small
PNGs of every colour type (and a few broken ones), typed values, command lines. Inputs that the
fuzz runs found are kept beside them under names of their own; this script leaves those alone.
"""

import os
import struct
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(ROOT, "corpus")
PROJECT = os.path.dirname(os.path.dirname(ROOT))


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# --- value texts -------------------------------------------------------------------------------

TEXTS = {
    "minus_infinity": "-oo",
    "six": "6.0",
    "decibels": "-12.5 dB",
    "zero": "0",
    "asymmetry_low": "-50",
    "drive_full": "100",
    "time": "0.25",
    "exponent": "1e3",
    "nan": "nan",
    "infinity": "inf",
    "negative_infinity": "-inf",
    "leading_space": " 3",
    "empty": "",
    "word": "abc",
    "hex": "0x10",
    "tiny": "1.5e-40",
    "far_below": "-880",
}


def value_text_seeds():
    for name, text in TEXTS.items():
        write("value_texts_fuzz", name, text)


# --- command lines -----------------------------------------------------------------------------

COMMAND_LINES = {
    "info": ["plugin.so", "--info"],
    "render_file": ["plugin.so", "--set", "Sh.Thr=0.3", "--set", "In.Gain=0.8", "--input",
                    "song.wav", "--output", "song-cascaded.wav"],
    "bench": ["plugin.so", "--bench", "--seconds", "0.5"],
    "sine": ["plugin.so", "--signal", "sine:440", "--seconds=2", "--print-samples", "10"],
    "editor": ["--editor", "--script", "commands.txt", "--window-at", "100,-20", "plugin.so"],
    "everything": ["plugin.so", "--signal=dc:0.25", "--frames", "1024", "--block=64", "--double",
                   "--rate", "48000", "--channels", "2", "--seed", "7", "--level", "0.9",
                   "--program", "3", "--log-callbacks", "--output", "out.wav", "--set", "4=1"],
    "help": ["--help"],
    "refused_combination": ["plugin.so", "--signal", "noise", "--bench"],
    "refused_number": ["plugin.so", "--block", "0x40"],
    "impulse": ["plugin.so", "--signal", "impulse", "--level=-1e-3", "--print-samples=4"],
    "validate": ["plugin.so", "--validate", "--only", "texts,audio", "--silence-limit", "2.5",
                 "--request-timeout=5"],
    "validate_worker": ["plugin.so", "--validate-worker", "3:7"],
    "refused_validate": ["plugin.so", "--only", "audio"],
}


def command_line_seeds():
    for name, arguments in COMMAND_LINES.items():
        write("vsthost_options_fuzz", name, "\n".join(arguments))
    for name, text in {"whole": "42", "lowest": "-30000", "huge": "1e308",
                       "hex_float": "0x1p-3"}.items():
        write("vsthost_options_fuzz", "number_" + name, text)


# --- PNG ---------------------------------------------------------------------------------------


def chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))


SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png(width, height, depth, colour, rows, extra=b"", interlace=0):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    raw = b"".join(b"\x00" + row for row in rows)
    return (SIGNATURE + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(raw)) +
            chunk(b"IEND", b""))


def png_seeds():
    for name in ("bramble_face.png", "bramble_power_button.png", "bramble_route_button.png"):
        with open(os.path.join(PROJECT, "resources", name), "rb") as f:
            write("png_decoder_fuzz", name, f.read())
    with open(os.path.join(PROJECT, "tests", "toolkit", "fixtures", "half_red_2x1.png"),
              "rb") as f:
        half_red = f.read()
    write("png_decoder_fuzz", "half_red_2x1.png", half_red)

    w, h = 5, 3
    seeds = {
        "gray1": png(w, h, 1, 0, [b"\xa8"] * h),
        "gray2": png(w, h, 2, 0, [b"\x1b\x40"] * h),
        "gray4": png(w, h, 4, 0, [b"\x01\x23\x40"] * h),
        "gray8_trns": png(w, h, 8, 0, [bytes([0, 64, 128, 192, 255])] * h,
                          chunk(b"tRNS", b"\x00\x80")),
        "gray16": png(w, h, 16, 0, [bytes(range(10))] * h),
        "rgb8": png(w, h, 8, 2, [bytes(range(15))] * h),
        "rgb16_trns": png(w, h, 16, 2, [bytes(range(30))] * h,
                          chunk(b"tRNS", b"\x00\x01\x00\x02\x00\x03")),
        "palette2_trns": png(w, h, 2, 3, [b"\x1b\x40"] * h,
                             chunk(b"PLTE", bytes(range(12))) + chunk(b"tRNS", b"\x00\x80")),
        "palette8": png(w, h, 8, 3, [bytes([0, 1, 2, 1, 0])] * h,
                        chunk(b"PLTE", bytes(range(9)))),
        "gray_alpha8": png(w, h, 8, 4, [bytes(range(10))] * h),
        "gray_alpha16": png(w, h, 16, 4, [bytes(range(20))] * h),
        "rgba8_interlaced": png(8, 8, 8, 6, [bytes(range(32))] * 15, interlace=1),
        "rgba16": png(2, 2, 16, 6, [bytes(range(16))] * 2),
    }
    for name, data in seeds.items():
        write("png_decoder_fuzz", name + ".png", data)

    good = seeds["rgb8"]
    broken = {
        "truncated": good[: len(good) - 20],
        "bad_crc": good[:29] + b"\x00\x00\x00\x00" + good[33:],
        "over_the_limit": png(20000, 20000, 8, 6, [b""]),
        "zero_width": png(0, 4, 8, 6, [b""] * 4),
        "no_picture": SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 8, 2, 0, 0, 0)) +
        chunk(b"IEND", b""),
        "short_rows": png(w, h, 8, 2, [b"\x01\x02"] * h),
        "bad_colour_type": png(w, h, 8, 5, [bytes(15)] * h),
        "signature_only": SIGNATURE,
    }
    for name, data in broken.items():
        write("png_decoder_fuzz", "broken_" + name + ".png", data)


# --- dispatcher --------------------------------------------------------------------------------

(EFF_OPEN, EFF_CLOSE, EFF_SET_PROGRAM, EFF_GET_PROGRAM, EFF_SET_PROGRAM_NAME,
 EFF_GET_PROGRAM_NAME, EFF_GET_PARAM_LABEL, EFF_GET_PARAM_DISPLAY, EFF_GET_PARAM_NAME) = range(9)
EFF_SET_SAMPLE_RATE, EFF_SET_BLOCK_SIZE, EFF_MAINS_CHANGED = 10, 11, 12
EFF_EDIT_GET_RECT, EFF_EDIT_OPEN, EFF_EDIT_CLOSE, EFF_EDIT_IDLE = 13, 14, 15, 19
EFF_GET_CHUNK, EFF_SET_CHUNK = 23, 24
EFF_CAN_BE_AUTOMATED, EFF_STRING2PARAMETER, EFF_GET_PROGRAM_NAME_INDEXED = 26, 27, 29
EFF_GET_PLUG_CATEGORY = 35
EFF_SET_SPEAKER_ARRANGEMENT, EFF_SET_BYPASS = 42, 44
EFF_GET_EFFECT_NAME, EFF_GET_VENDOR_STRING, EFF_GET_PRODUCT_STRING = 45, 47, 48
EFF_GET_VENDOR_VERSION, EFF_VENDOR_SPECIFIC, EFF_CAN_DO, EFF_GET_TAIL_SIZE = 49, 50, 51, 52
EFF_GET_VST_VERSION, EFF_EDIT_KEY_DOWN, EFF_EDIT_KEY_UP, EFF_SET_EDIT_KNOB_MODE = 58, 59, 60, 61
EFF_BEGIN_SET_PROGRAM, EFF_END_SET_PROGRAM, EFF_GET_SPEAKER_ARRANGEMENT = 67, 68, 69
EFF_START_PROCESS, EFF_STOP_PROCESS, EFF_SET_PROCESS_PRECISION = 71, 72, 77

DISPATCH, SET_PARAMETER, GET_PARAMETER, PROCESS_FLOAT, PROCESS_DOUBLE, PROCESS_ADD, CLICK = (
    0, 4, 5, 6, 7, 8, 9)

VIRTUAL_RETURN, VIRTUAL_LEFT, VIRTUAL_UP, VIRTUAL_BACK, VIRTUAL_TAB = 4, 11, 12, 1, 2


def four(code):
    return struct.unpack(">i", code.encode())[0]


def click(x, y, buttons):
    return call(CLICK, index=(y << 16) | x, value=buttons, buffer=0)


def wheel(x, y, notches):
    return call(CLICK, index=(y << 16) | x, value=(120 * notches) << 8, buffer=1)


def call(entry, opcode=0, index=0, value=0, opt=0.0, buffer=1, text=b""):
    if isinstance(text, str):
        text = text.encode()
    return (struct.pack("<BbBB", entry, opcode, buffer, len(text)) +
            struct.pack("<iif", index, value, opt) + text)


def dispatch(opcode, index=0, value=0, opt=0.0, buffer=1, text=b""):
    return call(DISPATCH, opcode, index, value, opt, buffer, text)


def process(entry, frames, level, shape=0, in_place=False):
    return call(entry, 0, frames, 0, level, shape | (4 if in_place else 0))


def host_start():
    calls = [dispatch(EFF_OPEN), dispatch(EFF_SET_SAMPLE_RATE, opt=44100.0),
             dispatch(EFF_SET_BLOCK_SIZE, value=512), dispatch(EFF_GET_EFFECT_NAME),
             dispatch(EFF_GET_VENDOR_STRING), dispatch(EFF_GET_PRODUCT_STRING),
             dispatch(EFF_GET_VENDOR_VERSION), dispatch(EFF_GET_PLUG_CATEGORY),
             dispatch(EFF_GET_VST_VERSION), dispatch(EFF_CAN_DO, text="receiveVstEvents"),
             dispatch(EFF_CAN_DO, text="bypass")]
    for p in range(11):
        calls += [dispatch(EFF_GET_PARAM_NAME, p), dispatch(EFF_GET_PARAM_LABEL, p),
                  dispatch(EFF_GET_PARAM_DISPLAY, p), dispatch(EFF_CAN_BE_AUTOMATED, p)]
    calls.append(dispatch(EFF_MAINS_CHANGED, value=1))
    return calls


def session(settings, calls):
    return bytes([settings]) + b"".join(calls)


def dispatcher_seeds():
    write("dispatcher_fuzz", "host_session",
          session(1, host_start() + [
              dispatch(EFF_START_PROCESS),
              process(PROCESS_FLOAT, 512, 0.5, shape=1),
              dispatch(EFF_EDIT_GET_RECT), dispatch(EFF_EDIT_OPEN), dispatch(EFF_EDIT_IDLE),
              call(SET_PARAMETER, index=3, opt=0.25), dispatch(EFF_EDIT_IDLE),
              dispatch(EFF_VENDOR_SPECIFIC, four("stCA"), four("Whee"), 1.0),
              dispatch(EFF_EDIT_KEY_DOWN, 0, VIRTUAL_UP), dispatch(EFF_EDIT_KEY_UP, 0, VIRTUAL_UP),
              process(PROCESS_FLOAT, 512, 0.5, shape=2), dispatch(EFF_EDIT_CLOSE),
              dispatch(EFF_STOP_PROCESS), dispatch(EFF_MAINS_CHANGED, value=0),
              dispatch(EFF_CLOSE)]))

    program_calls = []
    for p in (0, 3, 15):
        program_calls += [dispatch(EFF_BEGIN_SET_PROGRAM), dispatch(EFF_SET_PROGRAM, value=p),
                          dispatch(EFF_END_SET_PROGRAM),
                          dispatch(EFF_SET_PROGRAM_NAME, text="Program %d with a long name" % p),
                          dispatch(EFF_GET_PROGRAM_NAME), dispatch(EFF_GET_PROGRAM),
                          dispatch(EFF_GET_PROGRAM_NAME_INDEXED, p, -1),
                          call(SET_PARAMETER, index=9, opt=0.1 * p),
                          call(GET_PARAMETER, index=9)]
    write("dispatcher_fuzz", "programs", session(0, host_start() + program_calls))

    wild = [call(SET_PARAMETER, index=i, opt=v)
            for i, v in ((1, float("nan")), (3, float("inf")), (4, -1.0), (9, 2.0), (2, 0.4),
                         (5, 0.6), (0, 0.7), (11, 0.5), (-1, 0.5))]
    write("dispatcher_fuzz", "processing",
          session(2, [dispatch(EFF_SET_SAMPLE_RATE, opt=96000.0),
                      dispatch(EFF_SET_PROCESS_PRECISION, value=1),
                      dispatch(EFF_MAINS_CHANGED, value=1),
                      process(PROCESS_DOUBLE, 1024, 0.9, shape=0),
                      process(PROCESS_FLOAT, 64, 4.0, shape=1, in_place=True)] + wild +
                  [process(PROCESS_DOUBLE, 300, 1.5, shape=3, in_place=True),
                   process(PROCESS_FLOAT, -5, 1.0), process(PROCESS_FLOAT, 0, 1.0),
                   process(PROCESS_ADD, 128, 0.5),
                   call(SET_PARAMETER, index=7, opt=0.0), call(SET_PARAMETER, index=8, opt=1.0),
                   process(PROCESS_FLOAT, 2048, 0.75, shape=2)]))

    # Clicks into the editor: a value field, typing into it, a knob reset, the buttons.
    typing = [dispatch(EFF_EDIT_KEY_DOWN, ord(c), 0) for c in "-6.5"]
    write("dispatcher_fuzz", "editor_typing",
          session(1, [dispatch(EFF_EDIT_OPEN), dispatch(EFF_EDIT_IDLE),
                      click(80, 68, 1), dispatch(EFF_EDIT_IDLE)] +
                  typing + [dispatch(EFF_EDIT_KEY_DOWN, 0, VIRTUAL_BACK),
                            dispatch(EFF_EDIT_KEY_DOWN, 0, VIRTUAL_RETURN),
                            dispatch(EFF_EDIT_IDLE),
                            click(88, 112, 1 | 16),
                            click(248, 30, 1),
                            click(416, 30, 1),
                            wheel(340, 110, 1),
                            dispatch(EFF_SET_EDIT_KNOB_MODE, value=2),
                            click(480, 112, 1 | 8),
                            dispatch(EFF_EDIT_IDLE), dispatch(EFF_EDIT_CLOSE),
                            dispatch(EFF_EDIT_OPEN), dispatch(EFF_EDIT_IDLE)]))

    # The host's scale before the editor opens and while it is open, clicks and typing at it, and
    # scales that are no number or out of range.
    scale = (four("PreS"), four("AeCs"))
    write("dispatcher_fuzz", "editor_scaled",
          session(1, [dispatch(EFF_VENDOR_SPECIFIC, *scale, 1.5), dispatch(EFF_EDIT_GET_RECT),
                      dispatch(EFF_EDIT_OPEN), dispatch(EFF_EDIT_IDLE),
                      click(624, 45, 1), click(132, 168, 1), dispatch(EFF_EDIT_IDLE),
                      dispatch(EFF_VENDOR_SPECIFIC, *scale, 2.0), dispatch(EFF_EDIT_IDLE),
                      click(176, 136, 1), dispatch(EFF_EDIT_KEY_DOWN, ord("3"), 0),
                      dispatch(EFF_EDIT_KEY_DOWN, 0, VIRTUAL_RETURN),
                      wheel(1312, 224, 2),
                      dispatch(EFF_VENDOR_SPECIFIC, *scale, float("nan")),
                      dispatch(EFF_VENDOR_SPECIFIC, *scale, 0.25),
                      dispatch(EFF_VENDOR_SPECIFIC, *scale, 1e30), dispatch(EFF_EDIT_IDLE),
                      dispatch(EFF_EDIT_GET_RECT), dispatch(EFF_EDIT_CLOSE)]))

    # Every opcode from -2 to 80 once, with its buffer, the editor declining to open.
    write("dispatcher_fuzz", "every_opcode",
          session(0, [dispatch(op, 1, 1, 1.0) for op in range(-2, 81) if op != EFF_CLOSE]))
    # The same with null buffers and the editor open.
    write("dispatcher_fuzz", "every_opcode_without_buffers",
          session(1, [dispatch(EFF_EDIT_OPEN)] +
                  [dispatch(op, 0, 0, 0.0, buffer=0) for op in range(-2, 81)
                   if op not in (EFF_CLOSE, EFF_EDIT_OPEN)]))
    # Hosts that open the editor again without closing it, or close the effect with the editor
    # open: the frame must not be left behind.
    write("dispatcher_fuzz", "editor_opened_twice",
          session(1, [dispatch(EFF_EDIT_OPEN), dispatch(EFF_EDIT_OPEN), dispatch(EFF_EDIT_IDLE),
                      dispatch(EFF_EDIT_CLOSE)]))
    write("dispatcher_fuzz", "editor_left_open_at_close",
          session(1, [dispatch(EFF_EDIT_OPEN), dispatch(EFF_EDIT_IDLE), dispatch(EFF_CLOSE)]))
    write("dispatcher_fuzz", "editor_field_in_edit_at_close",
          session(1, [dispatch(EFF_EDIT_OPEN), click(80, 68, 1),
                      dispatch(EFF_EDIT_KEY_DOWN, ord("3"), 0), dispatch(EFF_CLOSE)]))
    write("dispatcher_fuzz", "chunks_and_speakers",
          session(0, [dispatch(EFF_GET_CHUNK, 0), dispatch(EFF_GET_CHUNK, 1),
                      dispatch(EFF_SET_CHUNK, 0, text=b"\x01\x02\x03\x04chunk"),
                      dispatch(EFF_SET_SPEAKER_ARRANGEMENT, value=1),
                      dispatch(EFF_GET_SPEAKER_ARRANGEMENT, value=1),
                      dispatch(EFF_STRING2PARAMETER, 3, text="-6"),
                      dispatch(EFF_SET_BYPASS, value=1), dispatch(EFF_GET_TAIL_SIZE)]))


if __name__ == "__main__":
    value_text_seeds()
    command_line_seeds()
    png_seeds()
    dispatcher_seeds()
