#!/usr/bin/python3
"""A stand-in for a screen reader: like Orca, at every move of the caret in the script editor it
asks for the caret's offset and for the line at the caret. Keys go to the window through the X
server (its XTEST extension), as a user's would.

  stand_in_reader.py check SCRIPT   presses a round of keys (moves, typing, deleting, and a move
                                    made by the reader itself) and checks every answer against
                                    its own copy of the text: offsets in characters, the line's
                                    text and bounds, the insertions and removals announced; and
                                    that every control of the window has its Swedish name.
  stand_in_reader.py bench SCRIPT   Ctrl+End, then letters typed at the end and taken back:
                                    prints "reader_ctrl_end_ms N", "reader_key_end_ms N" (median
                                    per key, from the key pressed to both answers), its maximum,
                                    and "reader_questions_ms N" (the two questions alone).

The window is reader_host's, already on the display; exit 0 when all is well.
"""
import ctypes
import statistics
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT_S = 60  # for the window to appear on the bus
RUN_TIMEOUT_S = 120  # for all the keys
NAMES = {
    "push button": {"Öppna listfil", "Öppna skriptmall", "Spara skriptmall", "Generera skript",
                    "Spara skript"},
    "panel": {"Lista", "Skriptmall", "Skript"},  # the group boxes
    "table": {"Lista"},
    "text": {"Skriptmall", "Skript"},
}


def fail(message):
    print("FAIL:", message, flush=True)
    sys.exit(1)


def walk(node, depth=0):
    yield node
    if depth > 6:
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def find_window():
    deadline = time.time() + TIMEOUT_S
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            for frame in app:
                if frame is not None and frame.name == "Vindrel":
                    return frame
        time.sleep(0.2)
    names = [(app.name, [f.name for f in app]) for app in pyatspi.Registry.getDesktop(0) if app]
    fail(f"the window is not on the accessibility bus; there are {names}")


def check_names(window):
    found = {}
    for node in walk(window):
        found.setdefault(node.getRoleName(), set()).add(node.name)
    for role, names in NAMES.items():
        missing = names - found.get(role, set())
        if missing:
            fail(f"no {role} named {sorted(missing)}; the {role}s are named {sorted(found.get(role, set()))}")


def script_editor(window):
    for node in walk(window):
        if node.getRoleName() == "text" and node.name == "Skript":
            return node
    fail("no text named Skript")


class Model:
    """The reader's own copy of the text and where the caret must be after each key."""

    def __init__(self, text):
        self.text = text
        self.caret = 0

    def line_bounds(self, offset):
        start = self.text.rfind("\n", 0, offset) + 1
        end = self.text.find("\n", offset)
        return start, (len(self.text) if end < 0 else end + 1)

    def line_end(self, offset):
        start, end = self.line_bounds(offset)
        return end - 2 if self.text[start:end].endswith("\r\n") else end

    def after(self, key):
        """The caret after the key, and the edit it makes: ("insert"|"delete", offset, text)."""
        t, c = self.text, self.caret
        if key == "ctrl+End":
            return len(t), None
        if key == "ctrl+Home":
            return 0, None
        if key == "Home":
            return self.line_bounds(c)[0], None
        if key == "End":
            return self.line_end(c), None
        if key == "Down":  # from a line's start
            return self.line_bounds(c)[1], None
        if key == "Up":  # from a line's start
            return self.line_bounds(c - 1)[0], None
        if key == "Right":
            return c + (2 if t.startswith("\r\n", c) else 1), None
        if key == "Left":
            return c - (2 if t.endswith("\r\n", 0, c) else 1), None
        if key == "BackSpace":
            return c - 1, ("delete", c - 1, t[c - 1])
        if key.startswith("reader:"):
            return int(key.split(":")[1]), None
        return c + 1, ("insert", c, key)  # a letter

    def apply(self, caret, edit):
        if edit and edit[0] == "insert":
            self.text = self.text[: edit[1]] + edit[2] + self.text[edit[1]:]
        elif edit:
            self.text = self.text[: edit[1]] + self.text[edit[1] + len(edit[2]):]
        self.caret = caret


class Keyboard:
    """Keys pressed through XTEST, as xdotool presses them, without a process per key."""

    MODIFIERS = {"ctrl": b"Control_L", "shift": b"Shift_L"}

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)
        if not self.display:
            fail("no X display")

    def code(self, name):
        return self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name))

    def press(self, combination):
        *modifiers, key = combination.split("+")
        codes = [self.code(self.MODIFIERS[m]) for m in modifiers] + [self.code(key.encode())]
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)


def press(key, editor, keyboard):
    if key.startswith("reader:"):
        editor.queryText().setCaretOffset(int(key.split(":")[1]))
    else:
        keyboard.press(key)


class Reader:
    def __init__(self, mode, editor, model, keys):
        self.mode, self.editor, self.model, self.keys = mode, editor, model, keys
        self.step = -1
        self.expected = None
        self.edits = []
        self.questions = 0
        self.times = []
        self.failure = None
        self.loop = GLib.MainLoop()
        self.keyboard = Keyboard()
        self.question_times = []

    def run(self):
        pyatspi.Registry.registerEventListener(self.on_caret, "object:text-caret-moved")
        pyatspi.Registry.registerEventListener(self.on_change, "object:text-changed")
        GLib.timeout_add(500, self.next_key)
        GLib.timeout_add_seconds(RUN_TIMEOUT_S, self.give_up)
        self.loop.run()
        if self.failure:
            fail(self.failure)

    def give_up(self):
        self.failure = f"no caret move to {self.expected} after key {self.keys[self.step]!r}"
        self.loop.quit()
        return False

    def next_key(self):
        self.step += 1
        if self.step == len(self.keys):
            self.loop.quit()
            return False
        key = self.keys[self.step]
        self.expected = self.model.after(key)
        self.edits = []
        self.started = time.perf_counter()
        press(key, self.editor, self.keyboard)
        return False

    def on_change(self, event):
        if event.source.name == "Skript":
            kind = "insert" if event.type.endswith("insert") else "delete"
            self.edits.append((kind, event.detail1, event.any_data))

    def on_caret(self, event):
        if self.expected is None or event.source.name != "Skript" or self.failure:
            return
        caret, edit = self.expected
        if event.detail1 != caret:
            return  # a move on the way, or a key not yet handled
        asked = time.perf_counter()
        text = event.source.queryText()
        answered = text.caretOffset
        line, start, end = text.getTextAtOffset(answered, pyatspi.TEXT_BOUNDARY_LINE_START)
        self.times.append((time.perf_counter() - self.started) * 1000)
        self.question_times.append((time.perf_counter() - asked) * 1000)
        self.questions += 2
        if self.mode == "check":
            self.model.apply(caret, edit)
            key = self.keys[self.step]
            want_start, want_end = self.model.line_bounds(caret)
            want_line = self.model.text[want_start:want_end]
            if answered != caret:
                self.failure = f"after {key!r} the caret is at {answered}, not {caret}"
            elif (line, start, end) != (want_line, want_start, want_end):
                self.failure = (f"after {key!r} the caret's line is {line!r} at {start}..{end},"
                                f" not {want_line!r} at {want_start}..{want_end}")
            elif edit and edit not in self.edits:
                self.failure = f"after {key!r} no {edit} was announced, only {self.edits}"
            if self.failure:
                self.loop.quit()
                return
        else:
            self.model.apply(caret, edit)
        self.expected = None
        GLib.idle_add(self.next_key)


def main():
    mode, path = sys.argv[1], sys.argv[2]
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        # The editor shows other text as Windows-1252: one character a byte, as here.
        text = data.decode("latin-1")
    del data
    window = find_window()
    if mode == "check":
        check_names(window)
    editor = script_editor(window)
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vindrel$",
                    "windowfocus", "--sync"], check=True, stdout=subprocess.DEVNULL)
    model = Model(text)
    if mode == "check":
        middle = len(text) // 2
        middle = text.rfind("\n", 0, middle) + 1
        keys = ["ctrl+End", "x", "y", "BackSpace", "Home", "Up", "End", "Left", "Left",
                "Right", "Home", "Up", "Up", "z", "ctrl+Home", "Down", "Down", "End",
                f"reader:{middle}", "Down", "End", "q", "Home", "Up", "ctrl+End"]
    else:
        keys = ["ctrl+End"] + ["x"] * 10 + ["BackSpace"] * 10
    reader = Reader(mode, editor, model, keys)
    reader.run()
    if mode == "check":
        print(f"OK: {len(keys)} keys, {reader.questions} questions answered correctly")
    else:
        print(f"reader_ctrl_end_ms {reader.times[0]:.1f}")
        print(f"reader_key_end_ms {statistics.median(reader.times[1:]):.1f}")
        print(f"reader_key_end_max_ms {max(reader.times[1:]):.1f}")
        print(f"reader_questions_ms {statistics.median(reader.question_times[1:]):.1f}")


if __name__ == "__main__":
    main()
