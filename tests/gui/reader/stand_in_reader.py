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
  stand_in_reader.py road HOST_LOG  the whole road, listening to everything the window tells:
                                    "Öppna listfil", "Öppna skriptmall" and "Generera skript"
                                    pressed in turn, then letters typed at once at the script's
                                    end, then the whole script cut, pasted, and both undone.
                                    Checks that every change to either editor was told once
                                    with a place and length that fit the text as it stood (its
                                    own count of characters ends where the editor's does), that
                                    the letters landed where typed, and that both gauges told
                                    their values and stand at their maximum. Prints the figures:
                                    "road_reader_behind_ms N" (from the window free after
                                    generating, as reader_host --road writes to HOST_LOG, to the
                                    last event the reader hears), "road_key_ms N" (median, key to
                                    its caret move) and its maximum, and the events heard.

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
    "progress bar": {"Lista", "Skript"},  # the gauges, named by their group boxes
}


def fail(message):
    print("FAIL:", message, flush=True)
    sys.exit(1)


def walk(node, depth=0):
    yield node
    if depth > 6 or node.getRoleName() == "table":  # not into the list's cells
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
    if window.getRoleName() != "frame":
        fail(f"the window's role is {window.getRoleName()!r}, not 'frame'")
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


def named(window, role, name):
    for node in walk(window):
        if node.getRoleName() == role and node.name == name:
            return node
    fail(f"no {role} named {name}")


class Road:
    """Listens to the window through the whole road and checks what it hears."""

    LETTERS = ["x", "y", "z", "x", "y", "z", "x", "y", "z", "x"]
    # Then the whole script cut, pasted, and both undone: each a change of the whole text.
    WHOLE = ["ctrl+a", "ctrl+x", "ctrl+v", "ctrl+z", "ctrl+z"]

    def __init__(self, window, host_log):
        self.window, self.host_log = window, host_log
        # Found once: every look through the window asks the window anew.
        self.nodes = {(role, name): named(window, role, name) for role, name in [
            ("push button", "Öppna listfil"), ("push button", "Öppna skriptmall"),
            ("push button", "Generera skript"), ("text", "Skriptmall"), ("text", "Skript"),
            ("progress bar", "Lista"), ("progress bar", "Skript")]}
        # Told apart by the objects found, not by asking the window, which may be busy.
        self.editors = {self.nodes[("text", n)]: n for n in ("Skriptmall", "Skript")}
        self.gauges = {self.nodes[("progress bar", n)]: n for n in ("Lista", "Skript")}
        self.keyboard = Keyboard()
        self.loop = GLib.MainLoop()
        self.lengths = {"Skriptmall": 0, "Skript": 0}  # the reader's count of each text
        self.changes = {"Skriptmall": 0, "Skript": 0}
        self.values = {"Lista": [], "Skript": []}
        self.last_heard = 0.0
        self.generated_heard = 0.0  # the last event not made by the letters
        self.typing = False
        self.events = 0
        self.failure = None
        self.steps = [("Öppna listfil", 1), ("Öppna skriptmall", 2), ("Generera skript", 3)]
        self.key_times = []
        self.expected = None
        self.typed = []
        self.whole = list(self.WHOLE)
        self.awaiting_whole = False
        self.whole_started = False

    def run(self):
        pyatspi.Registry.registerEventListener(self.on_change, "object:text-changed")
        pyatspi.Registry.registerEventListener(self.on_caret, "object:text-caret-moved")
        pyatspi.Registry.registerEventListener(self.on_value, "object:property-change:accessible-value")
        GLib.timeout_add(500, self.next_step)
        GLib.timeout_add_seconds(RUN_TIMEOUT_S * 3, self.give_up)
        self.loop.run()
        if self.failure:
            fail(self.failure)

    def give_up(self):
        self.failure = f"the road did not end; steps left {self.steps}, letters typed {len(self.typed)}"
        self.loop.quit()
        return False

    def frees(self):
        with open(self.host_log) as f:
            return [float(line.split()[1]) for line in f if line.startswith("free ")]

    def heard(self, generated):
        self.events += 1
        self.last_heard = time.monotonic()
        if generated and not self.whole_started:
            self.generated_heard = self.last_heard

    def on_change(self, event):
        name = self.editors.get(event.source)
        if name is None or self.failure:
            return
        self.heard(not self.typing or event.detail2 > 1)
        kind = "insert" if event.type.endswith("insert") else "delete"
        offset, length, text = event.detail1, event.detail2, event.any_data or ""
        whole = self.lengths[name]
        fits = 0 <= offset <= whole if kind == "insert" else 0 <= offset and offset + length <= whole
        if not fits or length <= 0 or (text and len(text) != length):
            self.failure = (f"{name}: {kind} at {offset} of {length} characters ({len(text)} told)"
                            f" does not fit a text of {whole}")
            self.loop.quit()
            return
        self.lengths[name] += length if kind == "insert" else -length
        self.changes[name] += 1
        if self.typing and name == "Skript" and kind == "insert" and length == 1:
            self.typed.append((offset, text))
        if self.awaiting_whole and name == "Skript" and length > 1:
            self.awaiting_whole = False
            GLib.idle_add(self.next_whole)

    def on_caret(self, event):
        name = self.editors.get(event.source)
        if name is not None:
            self.heard(not self.typing)
        if self.expected is None or name != "Skript" or event.detail1 != self.expected:
            return
        self.key_times.append((time.perf_counter() - self.pressed) * 1000)
        self.expected = None
        GLib.idle_add(self.next_letter)

    def on_value(self, event):
        name = self.gauges.get(event.source)
        if name is not None:
            self.heard(True)
            self.values[name].append(event.detail1)

    def next_step(self):
        if not self.steps:
            return False
        name, frees = self.steps[0]
        if len(self.frees()) < frees - 1:
            return True  # the step before still runs
        button = self.nodes[("push button", name)]
        button.queryComponent().grabFocus()
        time.sleep(0.2)
        self.keyboard.press("space")
        self.waiting_for = frees
        GLib.timeout_add(10, self.step_done)
        return False

    def step_done(self):
        frees = self.frees()
        if len(frees) < self.waiting_for:
            return True
        self.steps.pop(0)
        if self.steps:
            GLib.timeout_add(1000, self.next_step)
            return False
        # Generated: letters at the script's end at once, the reader listening all along.
        self.free = frees[-1]
        self.typing = True
        self.keyboard.press("Tab")  # from "Generera skript" past "Spara skript" to the script
        self.keyboard.press("Tab")
        self.keyboard.press("ctrl+End")
        self.end = None
        GLib.timeout_add(10, self.start_letters)
        return False

    def start_letters(self):
        text = self.nodes[("text", "Skript")].queryText()
        if text.caretOffset != text.characterCount:
            return True
        self.end = text.characterCount
        self.next_letter()
        return False

    def next_letter(self):
        if len(self.key_times) == len(self.LETTERS):
            GLib.idle_add(self.next_whole)
            return False
        letter = self.LETTERS[len(self.key_times)]
        self.expected = self.end + len(self.key_times) + 1
        self.pressed = time.perf_counter()
        self.keyboard.press(letter)
        return False

    def next_whole(self):
        if not self.whole:
            GLib.timeout_add(1000, self.finish)
            return False
        key = self.whole.pop(0)
        self.whole_started = True
        self.awaiting_whole = key != "ctrl+a"  # selecting changes no text
        self.keyboard.press(key)
        if key == "ctrl+a":
            GLib.timeout_add(200, self.next_whole)
        return False

    def finish(self):
        if time.monotonic() - self.last_heard < 1.0:
            return True  # still hearing
        self.loop.quit()
        for name, length in self.lengths.items():
            told = self.nodes[("text", name)].queryText().characterCount
            if length != told:
                self.failure = (f"{name}: the changes told add up to {length} characters, the"
                                f" editor has {told}")
        want = [(self.end + i, letter) for i, letter in enumerate(self.LETTERS)]
        if self.typed != want:
            self.failure = f"the letters landed at {self.typed}, not {want}"
        for name, values in self.values.items():
            gauge = self.nodes[("progress bar", name)].queryValue()
            if not values or gauge.currentValue != gauge.maximumValue or gauge.maximumValue <= 0:
                self.failure = (f"gauge {name}: told {len(values)} values, stands at"
                                f" {gauge.currentValue} of {gauge.maximumValue}")
        return False


def road(host_log):
    window = find_window()
    check_names(window)
    subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Vindrel$",
                    "windowfocus", "--sync"], check=True, stdout=subprocess.DEVNULL)
    listener = Road(window, host_log)
    listener.run()
    # The window was free at listener.free (the monotonic clock both processes read).
    behind = max(0.0, (listener.generated_heard - listener.free) * 1000)
    print(f"road_reader_behind_ms {behind:.1f}")
    print(f"road_key_ms {statistics.median(listener.key_times):.1f}")
    print(f"road_key_max_ms {max(listener.key_times):.1f}")
    print(f"road_events {listener.events} (template {listener.changes['Skriptmall']} changes,"
          f" script {listener.changes['Skript']}; gauge values Lista {len(listener.values['Lista'])},"
          f" Skript {len(listener.values['Skript'])})")
    print(f"OK: every change told with a place and length that fit; letters landed where typed;"
          f" gauges at their maximum")


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "road":
        road(path)
        return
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
