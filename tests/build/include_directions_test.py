#!/usr/bin/env python3
"""The build's include-direction check: wrong-way includes in small trees are caught and named,
allowed ones pass, and the repository itself has none.

Usage: include_directions_test.py CHECKER ROOT
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None
ROOT = None

# A tiny tree of the layers' folders, each with a header that others may include.
HEADERS = [
    "common/key.h",
    "host/aeffect.h",
    "engine/plugin_core.h",
    "engine/stages.h",
    "toolkit/core/view.h",
    "toolkit/core/backend/window_services.h",
    "toolkit/core/backend_soft/soft_device.h",
    "toolkit/core/backend_x11/x11_window.h",
    "toolkit/controls/knob.h",
    "editor/plugin_editor.h",
    "plugins/glue.h",
    "lv2/identity.h",
]


def run_checker(root):
    return subprocess.run(
        [sys.executable, CHECKER, root], capture_output=True, text=True, check=False
    )


class IncludeDirections(unittest.TestCase):
    def check_tree(self, files):
        with tempfile.TemporaryDirectory() as root:
            for path in HEADERS:
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                open(os.path.join(root, path), "w").close()
            for path, text in files.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as source:
                    source.write(text)
            return run_checker(root)

    def test_a_wrong_way_include_fails_the_check_naming_the_file_the_line_and_the_include(self):
        cases = [  # description, file, its text, the include the message must name
            ("the toolkit reaching into the editor", "toolkit/core/frame.cpp",
             '#include "toolkit/core/view.h"\n#include "editor/plugin_editor.h"\n',
             ':2: #include "editor/plugin_editor.h" reaches editor/'),
            ("the toolkit reaching into the engine", "toolkit/controls/knob.cpp",
             '#include "engine/plugin_core.h"\n', ':1: #include "engine/plugin_core.h"'),
            ("the toolkit reaching into the host interface", "toolkit/core/view.cpp",
             '#include "host/aeffect.h"\n', ':1: #include "host/aeffect.h" reaches host/'),
            ("the engine reaching into the toolkit", "engine/plugin_core.cpp",
             '#include "toolkit/core/view.h"\n', ':1: #include "toolkit/core/view.h"'),
            ("the engine reaching into the editor by a relative path", "engine/plugin_core.cpp",
             '#include "../editor/plugin_editor.h"\n',
             ':1: #include "../editor/plugin_editor.h" reaches editor/'),
            ("the signal path reaching into the host interface", "engine/signal_path.cpp",
             '#include "stages.h"\n#include "../host/aeffect.h"\n',
             ':2: #include "../host/aeffect.h" reaches host/'),
            ("the portable core reaching a back end", "toolkit/core/frame.cpp",
             '#include "toolkit/core/backend_x11/x11_window.h"\n',
             ':1: #include "toolkit/core/backend_x11/x11_window.h" reaches '
             "toolkit/core/backend_x11/"),
            ("a control reaching the software raster", "toolkit/controls/knob.cpp",
             '#include "toolkit/core/backend_soft/soft_device.h"\n',
             "reaches toolkit/core/backend_soft/"),
            ("the editor reaching a back end", "editor/plugin_editor.cpp",
             '#include "toolkit/core/backend_soft/soft_device.h"\n',
             "reaches toolkit/core/backend_soft/"),
            ("the portable core taking a window system's header", "toolkit/core/frame.cpp",
             "#include <X11/Xlib.h>\n", ":1: #include <X11/Xlib.h>: toolkit/core/ is portable"),
            ("the editor taking the Windows header", "editor/plugin_editor.cpp",
             "#include <windows.h>\n", ":1: #include <windows.h>: editor/ is portable"),
            ("the host interface reaching into the engine", "host/audioeffect.cpp",
             '#include "engine/plugin_core.h"\n', ':1: #include "engine/plugin_core.h"'),
            ("one back end reaching another", "toolkit/core/backend_soft/soft_device.cpp",
             '#include "toolkit/core/backend_x11/x11_window.h"\n',
             "reaches toolkit/core/backend_x11/"),
            ("the engine taking an LV2 header", "engine/plugin_core.cpp",
             "#include <lv2/core/lv2.h>\n",
             ":1: #include <lv2/core/lv2.h>: only lv2/ includes LV2 headers"),
            ("the editor taking an LV2 header", "editor/plugin_editor.cpp",
             "#include <lv2/ui/ui.h>\n", ":1: #include <lv2/ui/ui.h>: only lv2/"),
            ("the engine reaching into the LV2 wrapper", "engine/value_texts.cpp",
             '#include "lv2/identity.h"\n', ':1: #include "lv2/identity.h" reaches lv2/'),
            ("the LV2 DSP reaching into the editor", "lv2/dsp.cpp",
             '#include "editor/plugin_editor.h"\n',
             ':1: #include "editor/plugin_editor.h" reaches editor/'),
            ("the LV2 DSP reaching into the host interface", "lv2/dsp.cpp",
             '#include "host/aeffect.h"\n', ':1: #include "host/aeffect.h" reaches host/'),
            ("the Turtle generator taking a window system's header", "lv2/turtle.cpp",
             "#include <X11/Xlib.h>\n", ":1: #include <X11/Xlib.h>: lv2/ is portable"),
            ("a source folder without a rule", "toolkit/widgets/slider.cpp", '#include "common/key.h"\n',
             "toolkit/widgets/slider.cpp: no include rule for the folder toolkit/widgets/"),
        ]
        for description, path, text, expected in cases:
            with self.subTest(description):
                result = self.check_tree({path: text})
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(path, result.stderr)
                self.assertIn(expected, result.stderr)

    def test_includes_along_the_layers_pass(self):
        result = self.check_tree(
            {
                "host/audioeffect.cpp": '#include "aeffect.h"\n#include "../common/key.h"\n',
                "host/entry_posix.cpp": "#include <dlfcn.h>\n",
                "engine/plugin_core.cpp": '#include "../host/aeffect.h"\n#include "stages.h"\n',
                "engine/signal_path.cpp": '#include "stages.h"\n#include <emmintrin.h>\n',
                "toolkit/core/frame.cpp": '#include "toolkit/core/backend/window_services.h"\n'
                '#include "common/key.h"\n#include <cstdint>\n',
                "toolkit/core/backend_x11/x11_window.cpp": "#include <X11/Xlib.h>\n"
                '#include "toolkit/core/backend_soft/soft_device.h"\n'
                '#include "toolkit/core/view.h"\n',
                "toolkit/controls/knob.cpp": '#include "toolkit/core/view.h"\n',
                "editor/plugin_editor.cpp": '#include "engine/plugin_core.h"\n'
                '#include "toolkit/controls/knob.h"\n#include "host/aeffect.h"\n',
                "plugins/editor_factory.cpp": '#include "editor/plugin_editor.h"\n',
                "lv2/dsp.cpp": '#include "engine/stages.h"\n#include <lv2/core/lv2.h>\n',
                "lv2/ui.cpp": '#include "editor/plugin_editor.h"\n#include <lv2/ui/ui.h>\n'
                '#include "toolkit/core/backend/window_services.h"\n',
                "lv2/ui_window_x11.cpp": "#include <X11/Xlib.h>\n",
                "tools/vsthost/main.cpp": '#include "../../host/aeffect.h"\n#include <windows.h>\n',
                "toolkit/core/comment.cpp": '// #include "editor/plugin_editor.h" is not wanted\n',
            }
        )
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")

    def test_the_repository_has_no_wrong_way_include(self):
        result = run_checker(ROOT)
        self.assertEqual(result.returncode, 0, result.stderr)


if __name__ == "__main__":
    CHECKER, ROOT = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
