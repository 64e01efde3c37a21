"""A program on a pseudo-terminal, as the benchmarks drive it.

The driver never guesses from output or timing when a program is done with
a key: it looks at what the process is doing. A program counts as waiting
for a key when the kernel shows it blocked in a wait for input with no time
limit (read on standard input, poll/select/epoll without a timeout), it has
gone to sleep since the key was sent, and everything it wrote has been read.
"""

import atexit
import ctypes
import ctypes.util
import fcntl
import os
import pty
import select
import shutil
import struct
import tempfile
import termios
import time

ROWS = 25
COLUMNS = 80

# x86-64 system call numbers of the waits a terminal program may block in.
_READ = 0
_POLL = 7
_SELECT = 23
_EPOLL_WAIT = 232
_PSELECT6 = 270
_PPOLL = 271
_EPOLL_PWAIT = 281
_EPOLL_PWAIT2 = 441


# Where programs run unless told otherwise, and where their printout goes:
# the program prints to printer.txt in its current folder when no printer
# is named, and a benchmark must leave nothing behind.
_SCRATCH = tempfile.mkdtemp(prefix="netmeridian_perf.")
atexit.register(shutil.rmtree, _SCRATCH, True)


def terminal_environment(extra=None):
    """The environment of a program under test: an xterm in UTF-8, the
    printout to a scratch file."""
    env = {
        "NETMERIDIAN_PRINTER": os.path.join(_SCRATCH, "printer.txt"),
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": os.environ.get("HOME", "/tmp"),
        "TERM": "xterm-256color",
        "LANG": "C.UTF-8",
        "LC_ALL": "C.UTF-8",
    }
    if extra:
        env.update(extra)
    return env


def _waits_without_timeout(fields, long_wait_ms=None):
    """True for a blocked system call (from /proc/PID/syscall) that waits for
    input with no time limit, or with `long_wait_ms` set, a poll of at least
    that many milliseconds (a door's key wait ends when the caller's time is
    up)."""
    number = int(fields[0])
    arguments = [int(value, 16) for value in fields[1:7]]
    if number == _READ:
        return arguments[0] == 0
    if number == _POLL:
        if arguments[2] in (0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF):
            return True
        return long_wait_ms is not None and long_wait_ms <= arguments[2] < 0x80000000
    if number in (_EPOLL_WAIT, _EPOLL_PWAIT):
        return arguments[3] in (0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF)
    if number == _EPOLL_PWAIT2:  # a timespec pointer: none means no limit
        return arguments[3] == 0
    if number == _PPOLL:
        return arguments[2] == 0
    if number in (_SELECT, _PSELECT6):
        return arguments[4] == 0
    return False


def process_status(pid):
    """Fields of /proc/PID/status as a dict of strings."""
    status = {}
    with open(f"/proc/{pid}/status") as file:
        for line in file:
            key, _, value = line.partition(":")
            status[key] = value.strip()
    return status


def context_switches(pid):
    status = process_status(pid)
    return (int(status["voluntary_ctxt_switches"]),
            int(status["nonvoluntary_ctxt_switches"]))


def cpu_nanoseconds(pid):
    """Time the process has run on a CPU, in nanoseconds (schedstat)."""
    with open(f"/proc/{pid}/schedstat") as file:
        return int(file.read().split()[0])


_PTRACE_CONT = 7
_PTRACE_SEIZE = 0x4206
_PTRACE_O_TRACEEXIT = 0x40
_PTRACE_EVENT_EXIT = 6
_libc = ctypes.CDLL(None, use_errno=True)
_libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
_libc.ptrace.restype = ctypes.c_long


def _ptrace(request, pid, data):
    if _libc.ptrace(request, pid, None, ctypes.c_void_p(data)) == -1:
        error = ctypes.get_errno()
        raise OSError(error, os.strerror(error))


class VtermTerminal:
    """libvterm, the terminal the benchmarks read the screens through, as
    the terminal on the pty: it takes what the program writes and answers
    its questions (where the cursor is, after a repeat it has carried out)
    as xterm does. With utf8=False it reads one byte a character, as a
    terminal in code page 437 does."""

    _library = None

    def __init__(self, rows=ROWS, columns=COLUMNS, utf8=True):
        if VtermTerminal._library is None:
            library = ctypes.CDLL(ctypes.util.find_library("vterm") or "libvterm.so.0")
            library.vterm_new.restype = ctypes.c_void_p
            library.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
            library.vterm_free.argtypes = [ctypes.c_void_p]
            library.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
            library.vterm_obtain_screen.restype = ctypes.c_void_p
            library.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
            library.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
            library.vterm_input_write.restype = ctypes.c_size_t
            library.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
            library.vterm_output_read.restype = ctypes.c_size_t
            library.vterm_output_read.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
            VtermTerminal._library = library
        self._vterm = VtermTerminal._library.vterm_new(rows, columns)
        VtermTerminal._library.vterm_set_utf8(self._vterm, 1 if utf8 else 0)
        VtermTerminal._library.vterm_screen_reset(
            VtermTerminal._library.vterm_obtain_screen(self._vterm), 1)

    def feed(self, data):
        """Shows `data`; returns the terminal's answers to what it asked."""
        library = VtermTerminal._library
        library.vterm_input_write(self._vterm, bytes(data), len(data))
        answers = b""
        buffer = ctypes.create_string_buffer(4096)
        while True:
            count = library.vterm_output_read(self._vterm, buffer, len(buffer))
            if count == 0:
                return answers
            answers += buffer.raw[:count]

    def close(self):
        if self._vterm:
            VtermTerminal._library.vterm_free(self._vterm)
            self._vterm = None


class ProgramEnded(Exception):
    """The program ended while the driver expected it to wait for a key."""


class PtySession:
    """One program on its own pseudo-terminal of 80x25, with libvterm as
    the terminal that answers its questions (answering=False: a terminal
    that answers none; utf8=False: a terminal of one byte a character)."""

    def __init__(self, argv, env, cwd=None, long_wait_ms=None, answering=True, utf8=True):
        self.argv = argv
        self.long_wait_ms = long_wait_ms
        self.terminal = VtermTerminal(utf8=utf8) if answering else None
        self.output = bytearray()
        self.exit_status = None
        self.rusage = None
        pid, master = pty.fork()
        if pid == 0:  # the child: size the terminal, then become the program
            try:
                fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
                os.chdir(cwd or _SCRATCH)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        self.pid = pid
        self.master = master
        os.set_blocking(master, False)
        self._switches_at_send = None
        self._executed = False
        self._tracing_exit = False
        self.peak_at_exit_kilobytes = None

    # Output -------------------------------------------------------------

    def read_available(self):
        """Everything the program has written so far; empty when nothing."""
        chunks = []
        while True:
            try:
                chunk = os.read(self.master, 65536)
            except BlockingIOError:
                break
            except OSError:  # EIO: the program has closed the terminal
                break
            if not chunk:
                break
            chunks.append(chunk)
        data = b"".join(chunks)
        self.output += data
        if data and self.terminal is not None:
            answers = self.terminal.feed(data)
            if answers:
                # As after a key: the program is idle again only once it
                # has taken the answers and gone back to sleep.
                self.send(answers)
        return data

    def take_output(self):
        data = bytes(self.output)
        self.output.clear()
        return data

    # State of the process ----------------------------------------------

    def trace_exit(self):
        """Stops the program as it exits, to read its peak memory (VmHWM)
        while its memory still exists. ru_maxrss cannot tell it: it
        includes the driver's own memory, inherited by the fork before the
        exec."""
        _ptrace(_PTRACE_SEIZE, self.pid, _PTRACE_O_TRACEEXIT)
        self._tracing_exit = True

    def has_ended(self):
        if self.exit_status is not None:
            return True
        pid, status, rusage = os.wait4(self.pid, os.WNOHANG)
        if pid == 0:
            return False
        if os.WIFSTOPPED(status):
            signal_number = os.WSTOPSIG(status)
            if self._tracing_exit and status >> 16 == _PTRACE_EVENT_EXIT:
                self.peak_at_exit_kilobytes = int(process_status(self.pid)["VmHWM"].split()[0])
                signal_number = 0
            _ptrace(_PTRACE_CONT, self.pid, signal_number)
            return False
        self.exit_status = os.waitstatus_to_exitcode(status)
        self.rusage = rusage
        return True

    def is_waiting_for_key(self):
        """One look at the process: blocked in an untimed input wait, asleep
        since the last key, and running the program rather than the child of
        the driver that was about to become it."""
        try:
            if not self._executed:
                if os.readlink(f"/proc/{self.pid}/exe") != os.path.realpath(self.argv[0]):
                    return False
                self._executed = True
            with open(f"/proc/{self.pid}/syscall") as file:
                fields = file.read().split()
            if not fields or fields[0] == "running" or len(fields) < 7:
                return False
            if not _waits_without_timeout(fields, self.long_wait_ms):
                return False
            if self._switches_at_send is not None:
                if context_switches(self.pid)[0] <= self._switches_at_send:
                    return False
            return True
        except (FileNotFoundError, ProcessLookupError, PermissionError):
            return False

    def poll_idle(self):
        """True once the program waits for a key with all its output read.
        Raises ProgramEnded when it has ended instead."""
        self.read_available()
        if self.has_ended():
            self.read_available()
            raise ProgramEnded(self.exit_status)
        if not self.is_waiting_for_key():
            return False
        # The output it wrote before blocking is in the terminal by now.
        if self.read_available():
            return False
        return self.is_waiting_for_key()

    def wait_idle(self, timeout=10.0):
        """Reads output until the program waits for a key; returns the bytes
        written since the last call."""
        deadline = time.monotonic() + timeout
        while not self.poll_idle():
            if time.monotonic() > deadline:
                raise TimeoutError(f"{self.argv[0]} did not come to a key wait")
            select.select([self.master], [], [], 0.001)
        return self.take_output()

    def wait_end(self, timeout=10.0):
        """Reads output until the program has ended; returns the output."""
        deadline = time.monotonic() + timeout
        while not self.has_ended():
            self.read_available()
            if time.monotonic() > deadline:
                raise TimeoutError(f"{self.argv[0]} did not end")
            select.select([self.master], [], [], 0.001)
        self.read_available()
        return self.take_output()

    # Input --------------------------------------------------------------

    def send(self, data):
        try:
            self._switches_at_send = context_switches(self.pid)[0]
        except (FileNotFoundError, ProcessLookupError):
            self._switches_at_send = None
        os.write(self.master, data)

    def close(self):
        if not self.has_ended():
            try:
                os.kill(self.pid, 9)
            except ProcessLookupError:
                pass
            while not self.has_ended():
                time.sleep(0.001)
        try:
            os.close(self.master)
        except OSError:
            pass
        if self.terminal is not None:
            self.terminal.close()


def is_placeholder(binary, env):
    """True when the binary ends at once without drawing anything (the
    program's main before the terminal console is wired in)."""
    session = PtySession([binary], env)
    try:
        deadline = time.monotonic() + 2.0
        while time.monotonic() < deadline:
            try:
                if session.poll_idle():
                    return False
            except ProgramEnded as ended:
                if session.exit_status != 0 or session.take_output():
                    raise RuntimeError(f"{binary} ended with status {ended} before its first"
                                       " key wait") from None
                return True
            select.select([session.master], [], [], 0.002)
        return False
    finally:
        session.close()
