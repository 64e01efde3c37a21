"""The key scripts of the benchmarks and how each program receives a key.

A step is (label, key). A key is a printable character or one of the names
below. The same logical keys reach each program as its terminal would send
them: our console reads the plain xterm sequences; an ncurses program turns
on the keypad mode and so gets the terminfo key strings.
"""

import subprocess

ENTER = "enter"
HOME = "home"
END = "end"
LEFT = "left"
RIGHT = "right"
INSERT = "insert"
DELETE = "delete"
BACKSPACE = "backspace"
CTRL_C = "ctrl-c"

# Escape sequences of a VT220/xterm keyboard in normal cursor mode.
_OURS = {
    ENTER: b"\r", HOME: b"\x1b[H", END: b"\x1b[F", LEFT: b"\x1b[D", RIGHT: b"\x1b[C",
    INSERT: b"\x1b[2~", DELETE: b"\x1b[3~", BACKSPACE: b"\x7f", CTRL_C: b"\x03",
}

# Extended keys in memory: code 0 and the PC scan code.
_SCAN = {HOME: 0x47, END: 0x4F, LEFT: 0x4B, RIGHT: 0x4D, INSERT: 0x52, DELETE: 0x53}
_ORDINARY = {ENTER: 0x0D, BACKSPACE: 0x08, CTRL_C: 0x03}

_TERMINFO_NAMES = {HOME: "khome", END: "kend", LEFT: "kcub1", RIGHT: "kcuf1",
                   INSERT: "kich1", DELETE: "kdch1", BACKSPACE: "kbs"}
_terminfo_cache = {}


def _terminfo_key(name, term):
    if (name, term) not in _terminfo_cache:
        value = subprocess.run(["tput", "-T", term, name], capture_output=True, check=True).stdout
        _terminfo_cache[(name, term)] = value
    return _terminfo_cache[(name, term)]


def bytes_for_ours(key):
    return _OURS.get(key, key.encode() if len(key) == 1 else None)


def bytes_for_ncurses(key, term="xterm-256color"):
    if key in _TERMINFO_NAMES:
        return _terminfo_key(_TERMINFO_NAMES[key], term)
    return bytes_for_ours(key)


def in_memory_line(label, key):
    """A line of least_bytes' key script."""
    if key in _SCAN:
        return f"{label} x:{_SCAN[key]:02x}"
    code = _ORDINARY.get(key, ord(key) if len(key) == 1 else None)
    return f"{label} k:{code:02x}"


def _typed(label, text):
    return [(label, character) for character in text]


# The edits in the applicant's name field (24 letter positions): overwrite
# typing, a cursor jump, insert mode, Delete, Backspace and plain cursor
# moves, then Enter, which changes the help block and opens the next field.
NAME_FIELD_EDITS = (
    [("type-first", "J")] + _typed("type", "OHN SMITH")
    + [("home", HOME), ("insert-on", INSERT), ("type-insert", "X"), ("insert-off", INSERT),
       ("delete", DELETE), ("right", RIGHT), ("right", RIGHT), ("backspace", BACKSPACE),
       ("end", END), ("left", LEFT), ("enter-help-change", ENTER)]
)

START_TO_MENU = [("any-key", " ")]

# Start screen, menu, choice 6, printer warning, form: the road the ncurses
# reference and the in-memory replay take. The last Enter leaves the street
# address field and ends them.
SIGNUP_START = (
    START_TO_MENU
    + [("menu-digit", "6"), ("menu-enter", ENTER), ("warning-key", " ")]
    + NAME_FIELD_EDITS
    + [("street-enter", ENTER)]
)

# Start screen, menu, choice 7: the thank-you screen and the end.
CHOICE_SEVEN = START_TO_MENU + [("menu-digit", "7"), ("menu-enter", ENTER)]

# The whole Leisure Time signup of the real program: both questions "Y",
# the proceed question "Y", the printer warning, the form with a checking
# account payment and 30 hours, and the ready prompt.
_LEISURE_TIME_HEAD = (
    START_TO_MENU
    + [("menu-digit", "6"), ("menu-enter", ENTER),
       ("eligible", "Y"), ("eligible-enter", ENTER), ("prefer-lt", "Y"), ("prefer-lt-enter", ENTER),
       ("proceed", "Y"), ("proceed-enter", ENTER), ("warning-key", " ")]
)


def _field(label, text):
    return _typed(label, text) + [(label + "-enter", ENTER)]


_LEISURE_TIME_FORM_REST = (
    _field("street", "1 MAIN ST") + _field("city", "ALBUQUERQUE NM 87101")
    + _field("home-phone", "5055550100") + _field("work-phone", "")
    + _field("occupation", "TESTER") + _field("ssn", "123456789")
    + _field("password", "SECRET1") + _field("password-ok", "Y")
    + _field("payment", "C") + _field("hours", "30") + _field("baud", "2400")
    + _field("modem", "HAYES") + [("ready-enter", ENTER)]
)

LEISURE_TIME_SIGNUP = _LEISURE_TIME_HEAD + NAME_FIELD_EDITS + _LEISURE_TIME_FORM_REST
