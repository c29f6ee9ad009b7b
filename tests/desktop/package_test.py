#!/usr/bin/env python3
"""Builds the Debian package from the build tree's install rules and checks it the way dpkg, apt, the software
centres, the desktop's menu and man see it: the control fields and the dependencies the binaries really need,
every file where the metainfo and the desktop entry say, both validated by their own tools, the icons as the
asset generator draws them, the manual pages against each program's --help, the unpacked game drawing the
build tree's title screen, and an install and a purge in a private dpkg root that leave nothing behind.

usage: package_test.py BUILD_DIR WORK_DIR SOURCE_DIR VERSION
"""
import gzip
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

BUILD = WORK = SOURCE = VERSION = ""
DEB = ""  # the package built by setUpModule
ROOT = ""  # the package unpacked with dpkg-deb -x
METAINFO_ID = "com.vantor.slidemerge"
ICON_SIZES = (16, 32, 48, 64, 128, 256, 512)
MAN_PAGES = {"slidemerge": 6, "slidemerge-sim": 1, "slidemerge-store": 1}
# where each program is installed: Debian keeps games in /usr/games, the tools are ordinary commands
BINARIES = {"slidemerge": "usr/games/slidemerge", "slidemerge-sim": "usr/bin/slidemerge-sim",
            "slidemerge-store": "usr/bin/slidemerge-store"}
LANG = "{http://www.w3.org/XML/1998/namespace}lang"


def run(cmd, **kw):
    kw.setdefault("capture_output", True)
    kw.setdefault("text", True)
    kw.setdefault("timeout", 300)
    return subprocess.run(cmd, **kw)


def setUpModule():
    global DEB, ROOT
    shutil.rmtree(WORK, ignore_errors=True)
    os.makedirs(WORK)
    done = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", WORK],
               cwd=BUILD, timeout=600)
    arch = run(["dpkg", "--print-architecture"]).stdout.strip()
    DEB = os.path.join(WORK, f"slidemerge_{VERSION}_{arch}.deb")
    if done.returncode != 0 or not os.path.exists(DEB):
        raise RuntimeError(f"cpack made no {DEB}:\n{done.stdout[-3000:]}\n{done.stderr[-3000:]}")
    ROOT = os.path.join(WORK, "root")
    unpacked = run(["dpkg-deb", "-x", DEB, ROOT])
    if unpacked.returncode != 0:
        raise RuntimeError(unpacked.stderr)


def control():
    out = run(["dpkg-deb", "-f", DEB]).stdout
    fields, key = {}, None
    for line in out.splitlines():
        if line.startswith(" ") and key:
            fields[key] += "\n" + line
        else:
            key, _, value = line.partition(":")
            fields[key] = value.strip()
    return fields


def relations(text):
    """Package names of a Depends-like field (alternatives flattened)."""
    return {re.split(r"[ (]", alt.strip())[0] for part in text.split(",") for alt in part.split("|") if alt.strip()}


def contents():
    """path -> (mode string, owner) of every entry in the data archive, paths without the leading './'."""
    out = run(["dpkg-deb", "--contents", DEB]).stdout
    entries = {}
    for line in out.splitlines():
        parts = line.split(None, 5)
        path = parts[5].split(" -> ")[0]
        entries[path[2:].rstrip("/") if path.startswith("./") else path.rstrip("/")] = (parts[0], parts[1])
    entries.pop("", None)
    return entries


def metainfo():
    return ET.parse(os.path.join(ROOT, "usr/share/metainfo", METAINFO_ID + ".metainfo.xml")).getroot()


def desktop_entry():
    keys = {}
    with open(os.path.join(ROOT, "usr/share/applications/slidemerge.desktop"), encoding="utf-8") as f:
        for line in f:
            if "=" in line and not line.startswith("#"):
                k, v = line.rstrip("\n").split("=", 1)
                keys[k] = v
    return keys


def library_paths(binary):
    """soname -> path of the libraries the loader finds for the binary, and of every library of the same
    kind (its libc's ldconfig flags) the loader could find by name."""
    linked = dict(re.findall(r"^\s*(\S+) => (/\S+)", run(["ldd", binary]).stdout, re.M))
    cache = re.findall(r"^\s*(\S+) \(([^)]*)\) => (\S+)$", run(["ldconfig", "-p"]).stdout, re.M)
    kind = {flags for name, flags, path in cache if path == linked.get("libc.so.6")}
    found = {name: path for name, flags, path in cache if flags in kind}
    found.update(linked)
    return found


def package_of(path):
    """The installed package that holds the file, under either name merged /usr gives it."""
    real = os.path.realpath(path)
    for candidate in (path, real, *(p[4:] if p.startswith("/usr/") else "/usr" + p for p in (path, real))):
        done = run(["dpkg-query", "-S", candidate])
        if done.returncode == 0:
            return done.stdout.split(":")[0].split(",")[0].strip()
    return None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", path
    return struct.unpack(">II", head[16:24])


def readme_screenshots():
    """(file name, alt text) of the README's screenshot table, in its order."""
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        table = "".join(line for line in f if line.startswith("|"))
    return re.findall(r"!\[([^\]]+)\]\(docs/screenshots/([^)]+\.png)\)", table)


class Control(unittest.TestCase):
    def test_fields(self):
        c = control()
        for key, want in (("Package", "slidemerge"), ("Version", VERSION), ("Section", "games"),
                          ("Architecture", run(["dpkg", "--print-architecture"]).stdout.strip())):
            self.assertEqual(c.get(key), want, key)
        for key in ("Maintainer", "Description", "Installed-Size"):
            self.assertTrue(c.get(key), key)
        self.assertTrue(all(len(line) <= 80 for line in c["Description"].splitlines()), c["Description"])

    def test_dependencies_are_what_the_binaries_load(self):
        """Every library a binary links or opens by name comes from a package in Depends (dpkg-shlibdeps's
        versions for the linked ones), and nothing the build needs (no -dev package) is asked for."""
        depends = relations(control()["Depends"])
        self.assertFalse([d for d in depends if d.endswith("-dev")], depends)
        self.assertTrue(re.search(r"libsdl2-2\.0-0 \(>= [^)]+\)", control()["Depends"]), control()["Depends"])
        for program in ("slidemerge", "slidemerge-sim", "slidemerge-store"):
            binary = os.path.join(ROOT, BINARIES[program])
            needed = set(re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]",
                                    run(["readelf", "-d", binary]).stdout))
            # libraries the program opens itself (SDL_LoadObject, dlopen) by their soname
            opened = set(re.findall(r"\blib[\w+.-]+\.so\.\d+\b", run(["strings", binary]).stdout)) - needed
            paths = library_paths(binary)
            for lib in sorted(needed | opened):
                self.assertIn(lib, paths, f"{program}: {lib} is not a library of this machine")
                owner = package_of(paths[lib])
                self.assertIn(owner, depends, f"{program} loads {lib} from {owner}, which Depends does not name")

    def test_fonts_opened_by_path_are_asked_for(self):
        c = control()
        self.assertIn("fonts-dejavu-core", relations(c["Depends"]))
        self.assertIn("fonts-noto-cjk", relations(c.get("Recommends", "")) | relations(c["Depends"]))

    def test_no_maintainer_scripts_or_conffiles(self):
        """Nothing runs at install or removal and nothing is kept as configuration: a purge removes it all."""
        with tempfile.TemporaryDirectory() as ctrl:
            self.assertEqual(run(["dpkg-deb", "-e", DEB, ctrl]).returncode, 0)
            self.assertEqual(sorted(os.listdir(ctrl)), ["control", "md5sums"])

    def test_apt_can_install_it_here(self):
        """apt resolves the package against this machine's packages (simulated: nothing is installed)."""
        sim = run(["apt-get", "install", "--simulate", "--no-install-recommends", DEB])
        self.assertEqual(sim.returncode, 0, sim.stdout[-2000:] + sim.stderr[-2000:])
        self.assertRegex(sim.stdout, r"Inst slidemerge \(" + re.escape(VERSION))
        self.assertNotIn("Remv", sim.stdout)


class Files(unittest.TestCase):
    def test_everything_under_usr_owned_by_root(self):
        for path, (mode, owner) in contents().items():
            self.assertTrue(path == "usr" or path.startswith("usr/"), path)
            self.assertEqual(owner, "root/root", path)
            self.assertNotIn(mode[8], "wW", f"{path} is writable by anyone")
            if mode.startswith("d"):
                self.assertEqual(mode, "drwxr-xr-x", path)
            elif path in BINARIES.values():
                self.assertEqual(mode, "-rwxr-xr-x", path)
            else:
                self.assertEqual(mode, "-rw-r--r--", path)

    def test_the_assets_are_the_source_tree_s(self):
        files = {p for p, (mode, _) in contents().items() if mode.startswith("-")}
        packaged = {p[len("usr/share/slidemerge/Resources/"):] for p in files
                    if p.startswith("usr/share/slidemerge/Resources/")}
        source = set()
        for root, _, names in os.walk(os.path.join(SOURCE, "Resources")):
            for n in names:
                source.add(os.path.relpath(os.path.join(root, n), os.path.join(SOURCE, "Resources")))
        self.assertEqual(packaged, source)

    def test_files_the_desktop_entry_names(self):
        files = set(contents())
        entry = desktop_entry()
        self.assertIn(BINARIES[entry["Exec"].split()[0]], files)
        for n in ICON_SIZES:
            path = f"usr/share/icons/hicolor/{n}x{n}/apps/{entry['Icon']}.png"
            self.assertIn(path, files)
            self.assertEqual(png_size(os.path.join(ROOT, path)), (n, n), path)
        self.assertIn(f"usr/share/icons/hicolor/scalable/apps/{entry['Icon']}.svg", files)

    def test_files_the_metainfo_names(self):
        files = set(contents())
        m = metainfo()
        self.assertEqual(m.findtext("id"), METAINFO_ID)
        self.assertIn("usr/share/applications/" + m.findtext("launchable[@type='desktop-id']"), files)
        binaries = [b.text for b in m.findall("provides/binary")]
        self.assertEqual(sorted(binaries), sorted(MAN_PAGES))
        for b in binaries:
            self.assertIn(BINARIES[b], files)
            self.assertIn(f"usr/share/man/man{MAN_PAGES[b]}/{b}.{MAN_PAGES[b]}.gz", files)
        # each screenshot is published under the homepage and shipped with the README
        home = m.findtext("url[@type='homepage']").rstrip("/")
        for shot in m.findall("screenshots/screenshot"):
            image = shot.find("image")
            self.assertTrue(image.text.startswith(home + "/screenshots/"), image.text)
            name = image.text.rsplit("/", 1)[1]
            packaged = f"usr/share/doc/slidemerge/docs/screenshots/{name}"
            self.assertIn(packaged, files)
            self.assertEqual(png_size(os.path.join(ROOT, packaged)),
                             (int(image.get("width")), int(image.get("height"))), name)
            with open(os.path.join(ROOT, packaged), "rb") as a, \
                    open(os.path.join(SOURCE, "docs/screenshots", name), "rb") as b:
                self.assertEqual(a.read(), b.read(), name)

    def test_changelog_is_the_metainfo_s_releases(self):
        with gzip.open(os.path.join(ROOT, "usr/share/doc/slidemerge/changelog.gz"), "rt", encoding="utf-8") as f:
            text = f.read()
        releases = metainfo().findall("releases/release")
        heads = re.findall(r"^slidemerge \(([^)]+)\) \w+; urgency=\w+$", text, re.M)
        self.assertEqual(heads, [r.get("version") for r in releases])
        trailers = re.findall(r"^ -- .+ <.+>  (\w{3}, \d{2} \w{3} \d{4}) 00:00:00 \+0000$", text, re.M)
        self.assertEqual(trailers, [time.strftime("%a, %d %b %Y", time.strptime(r.get("date"), "%Y-%m-%d"))
                                    for r in releases])

    def test_icons_are_the_generator_s_drawing(self):
        check = run([sys.executable, os.path.join(SOURCE, "tools/assets/icons.py"),
                     os.path.join(ROOT, "usr/share/icons"), "--check"])
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)


class Metadata(unittest.TestCase):
    def test_appstream_validates(self):
        done = run(["appstreamcli", "validate", "--no-net", "--explain", "--strict",
                    os.path.join(ROOT, "usr/share/metainfo", METAINFO_ID + ".metainfo.xml")])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_desktop_entry_validates(self):
        done = run(["desktop-file-validate", os.path.join(ROOT, "usr/share/applications/slidemerge.desktop")])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertEqual(done.stdout + done.stderr, "")

    def test_both_speak_english_and_chinese(self):
        entry = desktop_entry()
        for key in ("Name", "Comment", "GenericName"):
            self.assertTrue(entry.get(key), key)
            self.assertRegex(entry.get(key + "[zh_CN]", ""), r"[\u4e00-\u9fff]", key + "[zh_CN]")
        m = metainfo()
        for tag in ("name", "summary"):
            langs = {e.get(LANG) for e in m.findall(tag)}
            self.assertEqual(langs, {None, "zh_CN"}, tag)
        paras = m.findall("description/p")
        self.assertEqual(sum(p.get(LANG) is None for p in paras), sum(p.get(LANG) == "zh_CN" for p in paras))
        self.assertTrue(all(re.search(r"[\u4e00-\u9fff]", p.text) for p in paras if p.get(LANG) == "zh_CN"))
        zh_name = [e.text for e in m.findall("name") if e.get(LANG) == "zh_CN"][0]
        self.assertEqual(entry["Name[zh_CN]"], zh_name)
        self.assertEqual(entry["Name"], m.findtext("name"))

    def test_screenshots_are_the_readme_s(self):
        shots = metainfo().findall("screenshots/screenshot")
        got = [([c.text for c in s.findall("caption") if c.get(LANG) is None][0],
                s.find("image").text.rsplit("/", 1)[1]) for s in shots]
        self.assertEqual(got, readme_screenshots())
        self.assertEqual([s.get("type") for s in shots][0], "default")
        for s in shots:
            self.assertTrue([c for c in s.findall("caption") if c.get(LANG) == "zh_CN"], s.find("image").text)

    def test_release_rating_and_categories(self):
        m = metainfo()
        release = m.find("releases/release")
        self.assertEqual(release.get("version"), VERSION)
        self.assertRegex(release.get("date"), r"^\d{4}-\d{2}-\d{2}$")
        self.assertEqual(m.find("content_rating").get("type"), "oars-1.1")
        categories = [c.text for c in m.findall("categories/category")]
        self.assertEqual(categories, [c for c in desktop_entry()["Categories"].split(";") if c])
        self.assertIn("Game", categories)


class UnpackedGame(unittest.TestCase):
    def title(self, program, lang, data):
        shot = os.path.join(data, "title.png")
        script = os.path.join(data, "title.script")
        with open(script, "w") as f:
            f.write(f"wait 0.5\nscreenshot {shot}\n")
        log = os.path.join(data, "log")
        # from elsewhere, so nothing is found relative to the working directory
        done = run([program, "--headless", "--script", script, "--data-dir", data, "--seed", "11",
                    "--size", "640x1136", "--lang", lang, "--log", log], cwd="/", timeout=120)
        self.assertEqual(done.returncode, 0, done.stderr[-2000:])
        with open(log, errors="replace") as f:
            return shot, f.read()

    def test_title_screen_equals_the_build_tree_s(self):
        for lang in ("en", "zh-cn"):
            with self.subTest(lang=lang), tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
                packaged, log = self.title(os.path.join(ROOT, BINARIES["slidemerge"]), lang, a)
                built, _ = self.title(os.path.join(BUILD, "slidemerge"), lang, b)
                self.assertIn("resources: " + os.path.join(ROOT, "usr/share/slidemerge/Resources"), log)
                self.assertFalse([l for l in log.splitlines() if "not found" in l], log[-2000:])
                diff = run(["compare", "-metric", "AE", packaged, built, "null:"])
                self.assertEqual(diff.stderr.strip(), "0", f"{lang}: {diff.stderr}")


    def test_window_carries_the_desktop_entry_s_class(self):
        """Under an X server the unpacked game's window has the class the desktop entry names, so the desktop
        shows the running game with the entry's name and icon."""
        entry = desktop_entry()
        read, write = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten",
                                 "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        game = None
        try:
            number = os.read(read, 32).decode().strip()
            self.assertTrue(number, "Xvfb did not start")
            env = dict(os.environ, DISPLAY=":" + number, SDL_AUDIODRIVER="dummy")
            with tempfile.TemporaryDirectory() as data:
                log = os.path.join(data, "log")
                game = subprocess.Popen([os.path.join(ROOT, BINARIES["slidemerge"]), "--data-dir", data,
                                         "--renderer", "software", "--log", log], env=env, cwd="/",
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
                classes = []
                deadline = time.monotonic() + 120
                while time.monotonic() < deadline and game.poll() is None:
                    found = run(["xdotool", "search", "--pid", str(game.pid), "--name", entry["Name"]], env=env)
                    classes = [run(["xprop", "-id", w, "WM_CLASS"], env=env).stdout for w in found.stdout.split()]
                    if any("=" in c for c in classes):
                        break
                    time.sleep(0.2)
                if game.poll() is not None:
                    self.fail(f"the game ended ({game.returncode}): {game.stderr.read()[-2000:]}")
                self.assertIn(f'"{entry["StartupWMClass"]}"', "".join(classes), classes)
                self.assertEqual(entry["StartupWMClass"], entry["Exec"].split()[0])
                game.terminate()
                self.assertEqual(game.wait(timeout=60), 0)
        finally:
            os.close(read)
            if game and game.poll() is None:
                game.kill()
                game.wait()
            xvfb.terminate()
            xvfb.wait()


class ManualPages(unittest.TestCase):
    @staticmethod
    def words(text):
        return " ".join(text.replace("\u2010", "-").replace("\u2212", "-").split())

    def rendered(self, name):
        page = os.path.join(ROOT, f"usr/share/man/man{MAN_PAGES[name]}/{name}.{MAN_PAGES[name]}.gz")
        env = dict(os.environ, MANWIDTH="100", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="", MANPAGER="cat",
                   PAGER="cat")
        done = run(["man", "--warnings", "-l", page], env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(done.stderr, "", f"{name}: groff warns")
        return run(["col", "-b"], input=done.stdout).stdout

    def test_pages_render_with_their_section_and_version(self):
        for name, section in MAN_PAGES.items():
            with self.subTest(name):
                text = self.rendered(name)
                first, last = text.strip().splitlines()[0], text.strip().splitlines()[-1]
                self.assertTrue(first.startswith(f"{name.upper()}({section})"), first)
                self.assertIn(f"Slidemerge {VERSION}", last)
                for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "SEE ALSO"):
                    self.assertRegex(text, rf"(?m)^{heading}$")

    def test_options_and_texts_are_the_help_s(self):
        """The options the page names are the ones --help names, and every line of the help is in the page
        (the usage lines in its synopsis, the rest in the help's own order)."""
        for name in MAN_PAGES:
            with self.subTest(name):
                page = self.rendered(name)
                help_text = run([os.path.join(ROOT, BINARIES[name]), "--help"]).stdout
                self.assertTrue(help_text)
                option = re.compile(r"(?<![\w-])--[a-z][a-z-]*")
                self.assertEqual(set(option.findall(self.words(page))), set(option.findall(help_text)))
                page_words = self.words(page)
                synopsis = self.words(page.split("\nSYNOPSIS\n")[1].split("\nDESCRIPTION\n")[0])
                at = page_words.index("OPTIONS") if "OPTIONS" in page_words else 0
                for line in help_text.splitlines():
                    text = self.words(line)
                    if not text:
                        continue
                    usage = re.sub(r"^usage: ", "", text, flags=re.IGNORECASE)
                    if usage.startswith(name + " ") or usage == name:
                        self.assertIn(usage, synopsis)
                        continue
                    found = page_words.find(text, at)
                    self.assertGreaterEqual(found, 0, f"{name}: the page lacks, or has out of order: {line!r}")
                    at = found + len(text)


class InstallAndRemove(unittest.TestCase):
    def test_install_and_purge_in_a_private_root_leave_nothing(self):
        """dpkg installs the package into a scratch root (its own database; the dependencies are this
        machine's, which that database does not know) and purges it again: every file was in place, and
        afterwards nothing but dpkg's own database is left."""
        with tempfile.TemporaryDirectory() as root:
            admin = os.path.join(root, "var/lib/dpkg")
            for d in ("info", "updates", "triggers"):
                os.makedirs(os.path.join(admin, d))
            for f in ("status", "available"):
                open(os.path.join(admin, f), "w").close()
            before = self.tree(root)
            dpkg = ["dpkg", "--root=" + root, "--force-not-root", "--force-depends"]
            done = run(dpkg + ["--install", DEB])
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            self.assertEqual({p for p in self.tree(root) - before if not p.startswith("var/lib/dpkg/")},
                             set(contents()))
            listed = run(["dpkg", "--root=" + root, "--listfiles", "slidemerge"]).stdout.split()
            self.assertEqual({p.lstrip("/") for p in listed if p != "/."}, set(contents()))
            done = run(dpkg + ["--purge", "slidemerge"])
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            left = {p for p in self.tree(root) if not p.startswith("var/lib/dpkg/")} - before
            self.assertEqual(left, set())
            self.assertFalse([f for f in os.listdir(os.path.join(admin, "info")) if f.startswith("slidemerge")])
            status = run(["dpkg-query", "--admindir=" + admin, "-W", "-f=${Status}", "slidemerge"])
            self.assertNotIn("installed", status.stdout.replace("not-installed", ""))

    @staticmethod
    def tree(root):
        out = set()
        for base, dirs, files in os.walk(root):
            for n in dirs + files:
                out.add(os.path.relpath(os.path.join(base, n), root))
        return out


if __name__ == "__main__":
    BUILD, WORK, SOURCE = (os.path.abspath(a) for a in sys.argv[1:4])
    VERSION = sys.argv[4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
