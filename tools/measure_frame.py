#!/usr/bin/env python3
"""Measures the game's match frame from outside, beside reference programs.

Builds nothing: it runs the release game found in the game folder under its own
Xvfb display, walks the menus into an exhibition match with xdotool keys
(title, language, Exhibition, Play, the player, the opponent), keeps the match
going with shot and next-point keys, and after a settling time measures for a
window of seconds:

  - frames per second, mean and worst second (Mesa's HUD, dumped once a
    second: GALLIUM_HUD=fps with GALLIUM_HUD_DUMP_DIR; llvmpipe and every other
    Gallium driver have it, so a reference program is counted the same way;
    the HUD counts swaps only, so a game that draws straight into its window
    and copies it to the screen is counted from the X server's damage reports
    on its window instead, which agree with the HUD where both count; the
    table's first row names the counter);
  - CPU per frame: the process's user + system time (all threads, exited ones
    included) and the main thread's, from /proc/<pid>/stat and
    /proc/<pid>/task/<pid>/stat, divided by the frames of the window;
  - peak RSS (VmHWM at the end of the window: the whole run so far) and the
    steady RSS (VmRSS each second of the window: first, last, growth per
    minute) with the minor page faults per second;
  - for the game only, in a run of its own with the main loop's trace lines
    on: the first frame (start to the trace line written right after the black
    first frame is shown) and the court start (the key press of the last pick
    to the end of the update that draws the court's first match frame).

Each reference is NAME=COMMAND, started in the same way under the same CPUs,
settled for --reference-settle seconds, given the keys of --reference-keys
(tapped in turn every 0.7 s) and measured for the same window.

Examples:
  tools/measure_frame.py --cpus 0,1 \\
      --reference 'freetennis=/usr/games/freetennis -newbie -xres 640 -yres 448 -nosound' \\
      --reference 'glxgears=glxgears -geometry 640x448'
  tools/measure_frame.py --seconds 300      # steady RSS over five minutes
Needs Xvfb, xdotool and Mesa (llvmpipe). Exit status 1 when a program could
not be measured (it failed to start, the menus were not walked, no frames).
"""

import argparse
import ctypes
import ctypes.util
import os
import re
import select
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


class Failure(Exception):
    pass


# ---- The measured process ----

class Program:
    """A started program whose standard output and error are read line by line, each line timestamped."""

    def __init__(self, name, argv, cwd, env, cpus):
        self.name = name
        if cpus:
            argv = ["taskset", "-c", cpus] + argv
        self.lines = []  # (monotonic time, text)
        self.lock = threading.Condition()
        self.started = time.monotonic()
        self.proc = subprocess.Popen(argv, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT, start_new_session=True)
        self.pid = self.proc.pid
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in iter(self.proc.stdout.readline, b""):
            now = time.monotonic()
            with self.lock:
                self.lines.append((now, raw.decode("latin-1").rstrip("\n")))
                self.lock.notify_all()

    def wait_line(self, pattern, after=0.0, timeout=60.0):
        """The (time, text) of the first line at or after `after` that matches; Failure after timeout."""
        regex = re.compile(pattern)
        deadline = time.monotonic() + timeout
        with self.lock:
            while True:
                for t, text in self.lines:
                    if t >= after and regex.search(text):
                        return t, text
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    raise Failure(f"{self.name}: no line matching {pattern!r} within {timeout:.0f} s")
                self.lock.wait(min(left, 0.2))

    def next_line(self, after):
        with self.lock:
            for t, text in self.lines:
                if t > after:
                    return t, text
        return None

    def stop(self):
        if self.proc.poll() is None:
            os.kill(self.pid, signal.SIGTERM)
            try:
                self.proc.wait(timeout=15)
            except subprocess.TimeoutExpired:
                os.kill(self.pid, signal.SIGKILL)
                self.proc.wait()


def read_stat(path):
    """(user + system seconds, minor faults) of a /proc stat file."""
    with open(path) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    # After the command: state is field 3, minflt 10, utime 14, stime 15 (1-based in proc(5)).
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS, int(fields[7])


def read_memory(pid):
    values = {}
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if key in ("VmRSS", "VmHWM"):
                values[key] = int(rest.split()[0]) / 1024.0
    return values.get("VmRSS", 0.0), values.get("VmHWM", 0.0)


class Hud:
    """Mesa's HUD dump of frames per second: one value per second, timestamped as it arrives."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "fps")
        self.values = []  # (arrival time, fps)
        self.read = 0

    def poll(self):
        try:
            with open(self.path) as f:
                f.seek(self.read)
                text = f.read()
        except FileNotFoundError:
            return
        complete = text[: text.rfind("\n") + 1]
        self.read += len(complete.encode())
        now = time.monotonic()
        for line in complete.split():
            self.values.append((now, float(line)))


class Damage:
    """Frames counted by the X server: every drawing operation on the window (a swap's or a
    copy's put image) makes one damage report, whose arrival times are kept. For programs that
    show frames without swapping (the game drawing straight into its window copies its back
    buffer to the screen), which Mesa's HUD does not count."""

    class _Notify(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("drawable", ctypes.c_ulong), ("damage", ctypes.c_ulong),
                    ("level", ctypes.c_int), ("more", ctypes.c_int)]

    def __init__(self, display, window):
        self.times = []
        self.stop = False
        self.active = False
        x11, xd = ctypes.util.find_library("X11"), ctypes.util.find_library("Xdamage")
        if not x11 or not xd or not window:
            return
        self.x11, self.xd = ctypes.CDLL(x11), ctypes.CDLL(xd)
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        for f in ("XPending", "XConnectionNumber", "XCloseDisplay"):
            getattr(self.x11, f).argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.xd.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
        self.xd.XDamageCreate.restype = ctypes.c_ulong
        self.xd.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.dpy = self.x11.XOpenDisplay(display.encode())
        base, error = ctypes.c_int(), ctypes.c_int()
        if not self.dpy or not self.xd.XDamageQueryExtension(self.dpy, ctypes.byref(base), ctypes.byref(error)):
            return
        self.base = base.value
        self.xd.XDamageCreate(self.dpy, int(window), 0)  # raw rectangles: a report per operation
        self.active = True
        self.thread = threading.Thread(target=self._run, daemon=True)
        self.thread.start()

    def _run(self):
        event = ctypes.create_string_buffer(192)
        fd = self.x11.XConnectionNumber(self.dpy)
        while not self.stop:
            while self.x11.XPending(self.dpy):
                self.x11.XNextEvent(self.dpy, event)
                e = self._Notify.from_buffer(event)
                if e.type == self.base and not e.more:
                    self.times.append(time.monotonic())
            select.select([fd], [], [], 0.05)

    def per_second(self, w0, w1):
        if not self.active:
            return []
        return [sum(1 for t in self.times if w0 + i <= t < w0 + i + 1) for i in range(int(w1 - w0))]


# ---- Keys ----

class Keys:
    def __init__(self, display, window_name=None, pid=None):
        self.env = dict(os.environ, DISPLAY=display)
        self.window = None
        self.window_name = window_name
        self.pid = pid

    def find_window(self, timeout=60.0):
        args = ["--name", self.window_name] if self.window_name else ["--pid", str(self.pid)]
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            out = subprocess.run(["xdotool", "search", "--onlyvisible"] + args, env=self.env, capture_output=True,
                                 text=True).stdout.split()
            if out:
                self.window = out[-1]
                subprocess.run(["xdotool", "windowfocus", "--sync", self.window], env=self.env, capture_output=True)
                return
            time.sleep(0.2)
        raise Failure(f"no window {args} within {timeout:.0f} s")

    def tap(self, key, hold=0.12):
        """Presses and releases a key, held long enough for a game that polls its keys once a frame.
        Returns the time of the press."""
        pressed = time.monotonic()
        subprocess.run(["xdotool", "keydown", key], env=self.env, capture_output=True)
        time.sleep(hold)
        subprocess.run(["xdotool", "keyup", key], env=self.env, capture_output=True)
        return pressed


def tap_until(program, keys, key, pattern, every=1.5, tries=8):
    """Taps key until a line matching pattern follows a tap; returns (press time, line time)."""
    for _ in range(tries):
        pressed = keys.tap(key)
        try:
            t, _ = program.wait_line(pattern, after=pressed, timeout=every)
            return pressed, t
        except Failure:
            if program.proc.poll() is not None:
                raise
    raise Failure(f"{program.name}: {key} never gave a line matching {pattern!r}")


def walk_into_match(program, keys, timed):
    """Title, language, Exhibition, Play, own player, opponent. When timed (the main loop's lines
    are in the trace), returns the times of the start marks."""
    marks = {}
    t, _ = program.wait_line(r"Vellum is now initialised\.", timeout=60)
    marks["first frame"] = t - program.started
    program.wait_line(r"psDisplaySplashScreen", timeout=30)
    keys.find_window()
    # The intro movies: any key skips each.
    tap_until(program, keys, "space", r"CGameSaves::LoadGameSettings", every=0.7, tries=30)
    time.sleep(1.0)
    tap_until(program, keys, "Return", r"Selected language", every=2.0, tries=10)
    program.wait_line(r"GOTOMENU MAINMENU", timeout=20)
    time.sleep(1.0)
    tap_until(program, keys, "Return", r"GOTOMENU EXHIBITIONMENU")
    time.sleep(1.0)
    tap_until(program, keys, "Down", r"object name: COURTCHOICE.*event: down")
    tap_until(program, keys, "Down", r"object name: SETUP.*event: down")
    tap_until(program, keys, "Return", r"GOTOMENU PLAYERSELECTMENU")
    time.sleep(1.5)
    tap_until(program, keys, "Return", r"object name: PLAYERSUBMENU.*event: select")
    tap_until(program, keys, "Down", r"object name: PLAYERSUBMENU.*event: down")
    picked, _ = tap_until(program, keys, "Return", r"GOTOMENU EXHIBITIONSTART")
    started, _ = program.wait_line(r"TRASHED RESOURCES", after=picked, timeout=60)
    onscreen, _ = program.wait_line(r"Set Game onscreen", after=picked, timeout=60)
    if not timed:
        return marks
    # The update that started the court ends without drawing; the next one draws the first match frame.
    loaded, _ = program.wait_line(r"We have finished Update!", after=onscreen, timeout=60)
    first, _ = program.wait_line(r"We have finished Update!", after=loaded + 1e-6, timeout=60)
    marks["court start"] = first - picked
    marks["  pick to court load"] = started - picked
    marks["  court load"] = loaded - started
    marks["  first match frame"] = first - loaded
    return marks


# ---- One measurement ----

def measure(program, hud, keys, tap_keys, settle, seconds):
    """Keeps tapping tap_keys while settling and measuring; returns the figures of the window."""
    start_settle = time.monotonic()
    key_index = 0
    next_tap = start_settle

    def keep_playing(until):
        nonlocal key_index, next_tap
        while time.monotonic() < until:
            if program.proc.poll() is not None:
                raise Failure(f"{program.name}: ended during the measurement")
            now = time.monotonic()
            if tap_keys and now >= next_tap:
                keys.tap(tap_keys[key_index % len(tap_keys)], hold=0.08)
                key_index += 1
                next_tap = now + 0.7
            hud.poll()
            time.sleep(min(0.05, max(0.0, until - time.monotonic())))

    damage = Damage(keys.env["DISPLAY"], keys.window)
    keep_playing(start_settle + settle)
    pid = program.pid
    w0 = time.monotonic()
    cpu0, faults0 = read_stat(f"/proc/{pid}/stat")
    main0, _ = read_stat(f"/proc/{pid}/task/{pid}/stat")
    rss = []
    for second in range(int(seconds)):
        keep_playing(w0 + second + 1)
        rss.append((time.monotonic() - w0, read_memory(pid)[0]))
    w1 = time.monotonic()
    cpu1, faults1 = read_stat(f"/proc/{pid}/stat")
    main1, _ = read_stat(f"/proc/{pid}/task/{pid}/stat")
    _, peak = read_memory(pid)
    keep_playing(w1 + 1.2)  # the HUD's value of the last second
    fps = [v for t, v in hud.values if w0 + 1.0 <= t <= w1 + 1.1]
    counter = "HUD"
    damage.stop = True
    by_damage = damage.per_second(w0, w1)
    if not fps:
        fps = [float(n) for n in by_damage]
        counter = "damage"
    if not fps or not any(fps):
        raise Failure(f"{program.name}: neither the HUD nor the window's damage gave frame counts")
    mean = sum(fps) / len(fps)
    frames = mean * (w1 - w0)
    n = len(rss)
    mean_t = sum(t for t, _ in rss) / n
    mean_r = sum(r for _, r in rss) / n
    var = sum((t - mean_t) ** 2 for t, _ in rss)
    slope = sum((t - mean_t) * (r - mean_r) for t, r in rss) / var if var else 0.0
    return {
        "frames counted by": counter,
        "fps mean": mean,
        **({"fps mean by damage": sum(by_damage) / len(by_damage)} if by_damage else {}),
        "fps worst second": min(fps),
        "seconds counted": len(fps),
        "CPU/frame all threads ms": 1000.0 * (cpu1 - cpu0) / frames,
        "CPU/frame main thread ms": 1000.0 * (main1 - main0) / frames,
        "CPU % all threads": 100.0 * (cpu1 - cpu0) / (w1 - w0),
        "threads": len(os.listdir(f"/proc/{pid}/task")),
        "peak RSS MB": peak,
        "RSS first MB": rss[0][1],
        "RSS last MB": rss[-1][1],
        "RSS growth MB/min": slope * 60.0,
        "minor faults/s": (faults1 - faults0) / (w1 - w0),
    }


def start_display(cpus):
    for n in range(60, 100):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            break
    else:
        raise Failure("no free display number")
    display = f":{n}"
    argv = ["Xvfb", display, "-screen", "0", "1024x768x24", "-br", "-nolisten", "tcp"]
    if cpus:
        argv = ["taskset", "-c", cpus] + argv
    xvfb = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    deadline = time.monotonic() + 10
    while not os.path.exists(f"/tmp/.X11-unix/X{n}"):
        if time.monotonic() > deadline or xvfb.poll() is not None:
            raise Failure("Xvfb did not start")
        time.sleep(0.05)
    return display, xvfb


def program_env(display, hud_folder):
    env = dict(os.environ)
    # The game's trace lines, which the measurement waits for, reach standard error only when asked.
    env.update(DISPLAY=display, GALLIUM_HUD="fps", GALLIUM_HUD_VISIBLE="false", GALLIUM_HUD_PERIOD="1",
               GALLIUM_HUD_DUMP_DIR=hud_folder, SDL_AUDIODRIVER="dummy", OSTELIN_DEBUG_OUTPUT="1")
    env.pop("SDL_VIDEODRIVER", None)
    return env


def start_game(args, game, display, scratch, timed):
    hud_folder = tempfile.mkdtemp(dir=scratch)
    game = os.path.abspath(game)
    if not os.path.exists(os.path.join(game, "Ostelin")):
        raise Failure(f"no Ostelin in {game} (build the release preset first)")
    # Verbosity 1 adds the main loop's two lines a frame, which time the court start; they cost
    # the main thread a little, so the frames are measured in a run of its own without them.
    extra = ["traceverbositylevel=1"] if timed else []
    program = Program("Ostelin", ["./Ostelin", "-windowed"] + extra + args.game_args, game,
                      program_env(display, hud_folder), args.cpus)
    return program, hud_folder


def write_log(program, path):
    with open(path, "w") as f:
        for t, text in program.lines:
            f.write(f"{t - program.started:9.3f} {text}\n")


def run_game(args, game, display, scratch):
    program, _ = start_game(args, game, display, scratch, True)
    try:
        marks = walk_into_match(program, Keys(display, window_name="Valdrix"), True)
        time.sleep(1.0)
    finally:
        program.stop()
        if args.game_log:
            write_log(program, args.game_log + ".start")  # the last game's, when several are measured
    program, hud_folder = start_game(args, game, display, scratch, False)
    try:
        keys = Keys(display, window_name="Valdrix")
        walk_into_match(program, keys, False)
        figures = measure(program, Hud(hud_folder), keys, ["Return", "space"], args.settle, args.seconds)
        figures.update({k + " s": v for k, v in marks.items()})
        return figures
    finally:
        program.stop()
        if args.game_log:
            write_log(program, args.game_log)


def run_reference(args, display, scratch, name, command):
    hud_folder = tempfile.mkdtemp(dir=scratch)
    env = program_env(display, hud_folder)
    if "freetennis" in command:
        env["SDL_VIDEODRIVER"] = "x11"  # its SDL 1.2 does not pick X11 by itself here
    program = Program(name, shlex.split(command), scratch, env, args.cpus)
    try:
        keys = Keys(display, pid=program.pid)
        tap_keys = args.reference_keys.split(",") if args.reference_keys else []
        if tap_keys:
            try:
                keys.find_window(timeout=20)
            except Failure:
                pass  # no window names its process: the keys go to whichever window has the focus
        return measure(program, Hud(hud_folder), keys, tap_keys, args.reference_settle, args.seconds)
    finally:
        program.stop()


ORDER = ["frames counted by", "fps mean", "fps mean by damage", "fps worst second", "seconds counted", "CPU/frame all threads ms", "CPU/frame main thread ms",
         "CPU % all threads", "threads", "peak RSS MB", "RSS first MB", "RSS last MB", "RSS growth MB/min",
         "minor faults/s", "first frame s", "court start s", "  pick to court load s", "  court load s",
         "  first match frame s"]


def print_table(columns):
    names = list(columns)
    width = max(len(k) for k in ORDER) + 2
    print("".ljust(width) + "".join(n.rjust(20) for n in names))
    for key in ORDER:
        cells = []
        for n in names:
            runs = [r[key] for r in columns[n] if key in r]
            if not runs:
                cells.append("—".rjust(20))
            elif isinstance(runs[0], str):
                cells.append(" / ".join(runs).rjust(20))
            elif isinstance(runs[0], int):
                cells.append(" / ".join(str(v) for v in runs).rjust(20))
            else:
                cells.append(" / ".join(f"{v:.2f}" for v in runs).rjust(20))
        print(key.ljust(width) + "".join(cells))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game-dir", action="append", default=[], metavar="[NAME=]DIR",
                        help="a game folder to measure (repeatable, e.g. before=/tmp/old); "
                             "default build/release/game")
    parser.add_argument("--game-args", nargs="*", default=[], help="more words for the game's command line")
    parser.add_argument("--cpus", default="", help="CPU list for the measured programs (taskset -c)")
    parser.add_argument("--xvfb-cpus", default="", help="CPU list for the X server")
    parser.add_argument("--settle", type=float, default=8.0, help="seconds of match before measuring")
    parser.add_argument("--seconds", type=float, default=30.0, help="seconds measured")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--reference", action="append", default=[], metavar="NAME=COMMAND")
    parser.add_argument("--reference-settle", type=float, default=15.0)
    parser.add_argument("--reference-keys", default="space", help="keys tapped in turn during a reference's run")
    parser.add_argument("--no-game", action="store_true", help="measure the references only")
    parser.add_argument("--game-log", help="write the game's output here, each line with its time from the start")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"measure_frame: {tool} is missing", file=sys.stderr)
            return 1
    # A SIGTERM ends the run through the same clean-up as an error: the programs and the display stop.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    games = args.game_dir or [os.path.join(here, "..", "build", "release", "game")]
    scratch = tempfile.mkdtemp(prefix="measure_frame.")
    display, xvfb = start_display(args.xvfb_cpus)
    columns = {}
    failed = False
    try:
        for run in range(args.runs):
            jobs = [] if args.no_game else [("Ostelin" + ("" if "=" not in g else " " + g.split("=", 1)[0]),
                                             None, g.split("=", 1)[-1]) for g in games]
            jobs += [tuple(r.split("=", 1)) + (None,) for r in args.reference]
            for name, command, game in jobs:
                try:
                    figures = run_game(args, game, display, scratch) if command is None else \
                        run_reference(args, display, scratch, name, command)
                    columns.setdefault(name, []).append(figures)
                    print(f"run {run + 1}: {name} measured", file=sys.stderr)
                except Failure as e:
                    print(f"measure_frame: {e}", file=sys.stderr)
                    failed = True
    finally:
        xvfb.terminate()
        xvfb.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"CPUs {args.cpus or 'all'}; {args.settle:.0f} s settling, {args.seconds:.0f} s measured; "
          "runs separated by /")
    print_table(columns)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
