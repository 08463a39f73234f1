#!/usr/bin/python3
# office_bridge.py - the word processor's side of platform/word: starts LibreOffice Writer
# (headless unless told otherwise) with a profile of its own, and serves one client over its
# standard input and output.
#
# One line a message, its fields apart by tabs, each field with "\\", tab, CR and LF written
# as "\\\\", "\\t", "\\r" and "\\n". A request is: id, operation, arguments; its answer: "R", id,
# "1" or "0", the value (or the error). Events come unasked: "E", "ready", the pipe's name once
# started (or "E", "failed", the reason); "E", "beforeclose", the document, its text as it stands
# while one of the documents made here is closing; "E", "quit" when the word processor ends.
# Documents travel as streams: nothing is written outside the profile's temporary folder.
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import uno
import unohelper
from com.sun.star.util import XCloseListener
from com.sun.star.frame import XTerminateListener
from com.sun.star.beans import PropertyValue

out_lock = threading.Lock()


def esc(text):
    return str(text).replace("\\", "\\\\").replace("\t", "\\t").replace("\r", "\\r").replace("\n", "\\n")


def unesc(field):
    out, i = [], 0
    while i < len(field):
        c = field[i]
        if c == "\\" and i + 1 < len(field):
            n = field[i + 1]
            out.append({"t": "\t", "r": "\r", "n": "\n"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def send(*fields):
    line = "\t".join(esc("" if f is None else f) for f in fields)
    with out_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


class Office:
    def __init__(self, visible, profile=None):
        # The session names the profile's folder, and removes it at its end whatever became of us.
        self.profile = profile or tempfile.mkdtemp(prefix="vorpix-word-")
        self.pipe = "vorpix_word_%d" % os.getpid()
        soffice = shutil.which("soffice") or "/usr/lib/libreoffice/program/soffice"
        args = [soffice, "--norestore", "--nologo", "--nodefault", "--nolockcheck",
                "-env:UserInstallation=" + uno.systemPathToFileUrl(self.profile),
                "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe]
        if not visible:
            args[1:1] = ["--headless", "--invisible"]
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        url = "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % self.pipe
        self.ctx = None
        for _ in range(3000):
            try:
                self.ctx = resolver.resolve(url)
                break
            except Exception:
                if self.proc.poll() is not None:
                    shutil.rmtree(self.profile, ignore_errors=True)
                    raise RuntimeError("the word processor ended while starting")
                time.sleep(0.1)
        if self.ctx is None:
            self.proc.kill()
            self.proc.wait()
            shutil.rmtree(self.profile, ignore_errors=True)
            raise RuntimeError("the word processor did not answer")
        self.smgr = self.ctx.ServiceManager
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)
        self.docs = {}
        self.next = 0
        self.gone = False
        bridge = self

        class Closing(unohelper.Base, XCloseListener):
            # Asked before a document closes, however it is closed: its text is read then.
            def __init__(self, key):
                self.key = key
                self.told = False

            def queryClosing(self, event, ownership):
                if self.told or self.key not in bridge.docs:
                    return
                self.told = True
                try:
                    html = bridge.text(bridge.docs[self.key])
                except Exception:
                    html = None
                send("E", "beforeclose", self.key, html)

            def notifyClosing(self, event):
                bridge.docs.pop(self.key, None)

            def disposing(self, source):
                bridge.docs.pop(self.key, None)

        self.Closing = Closing

        class Ending(unohelper.Base, XTerminateListener):
            def queryTermination(self, event):
                pass

            def notifyTermination(self, event):
                bridge.gone = True
                send("E", "quit")

            def disposing(self, source):
                pass

        self.ending = Ending()
        self.desktop.addTerminateListener(self.ending)

    def stream(self, text):
        data = uno.ByteSequence(text.encode("utf-8"))
        s = self.smgr.createInstanceWithArgumentsAndContext("com.sun.star.io.SequenceInputStream", (data,), self.ctx)
        return s

    def text(self, doc):
        # Written through a file in the profile's temporary folder, read back and removed.
        fd, path = tempfile.mkstemp(suffix=".html", dir=self.profile)
        os.close(fd)
        try:
            doc.storeToURL(uno.systemPathToFileUrl(path), (prop("FilterName", "HTML (StarWriter)"),
                                                           prop("Overwrite", True)))
            with open(path, "rb") as f:
                return f.read().decode("utf-8", "replace")
        finally:
            os.unlink(path)

    def new(self, html):
        doc = self.desktop.loadComponentFromURL("private:stream", "_blank", 0, (
            prop("InputStream", self.stream(html)), prop("FilterName", "HTML (StarWriter)"),
            prop("Hidden", False)))
        self.next += 1
        key = "doc%d" % self.next
        self.docs[key] = doc
        doc.addCloseListener(self.Closing(key))
        return key

    def settext(self, key, html):
        doc = self.docs[key]
        text = doc.getText()
        cursor = text.createTextCursor()
        cursor.gotoStart(False)
        cursor.gotoEnd(True)
        cursor.setString("")
        cursor.insertDocumentFromURL("private:stream", (prop("InputStream", self.stream(html)),
                                                        prop("FilterName", "HTML (StarWriter)")))

    def tempdir(self):
        paths = self.smgr.createInstanceWithContext("com.sun.star.util.PathSettings", self.ctx)
        return uno.fileUrlToSystemPath(paths.Temp.split(";")[-1])

    def count(self):
        return len(self.docs)

    def show(self, key):
        doc = self.docs.get(key)
        if doc is None:
            return
        window = doc.getCurrentController().getFrame().getContainerWindow()
        window.setVisible(True)
        window.toFront()

    def close(self, key):
        doc = self.docs.get(key)
        if doc is not None:
            doc.close(True)

    def quit(self):
        if not self.gone:
            # The documents made here are closed without a question first: the editor has taken
            # their text back, and a question about "private:stream" would hold the end up.
            for key, doc in list(self.docs.items()):
                try:
                    doc.setModified(False)
                    doc.close(True)
                except Exception:
                    pass
            try:
                self.desktop.terminate()
            except Exception:
                pass
        self.gone = True


def serve(office):
    send("E", "ready", office.pipe)
    for line in sys.stdin:
        fields = [unesc(f) for f in line.rstrip("\n").split("\t")]
        if len(fields) < 2:
            continue
        rid, op, args = fields[0], fields[1], fields[2:] + ["", ""]
        try:
            value = ""
            if op == "version":
                provider = office.smgr.createInstanceWithContext(
                    "com.sun.star.configuration.ConfigurationProvider", office.ctx)
                node = provider.createInstanceWithArguments(
                    "com.sun.star.configuration.ConfigurationAccess", (prop("nodepath", "/org.openoffice.Setup/Product"),))
                value = node.getByName("ooSetupVersion")
            elif op == "new":
                value = office.new(args[0])
            elif op == "text":
                value = office.text(office.docs[args[0]])
            elif op == "settext":
                office.settext(args[0], args[1])
            elif op == "alive":
                value = "1" if args[0] in office.docs else "0"
            elif op == "count":
                value = office.count()
            elif op == "tempdir":
                value = office.tempdir()
            elif op == "show":
                office.show(args[0])
            elif op == "close":
                office.close(args[0])
            elif op == "quit":
                office.quit()
                send("R", rid, "1", "")
                break
            else:
                send("R", rid, "0", "unknown request")
                continue
            send("R", rid, "1", value)
        except Exception as e:  # a failing call is reported, the bridge goes on
            send("R", rid, "0", str(e))
            if office.proc.poll() is not None and not office.gone:
                office.gone = True
                send("E", "quit")


def main():
    visible = "--visible" in sys.argv
    profile = sys.argv[sys.argv.index("--profile") + 1] if "--profile" in sys.argv[:-1] else None
    try:
        office = Office(visible, profile)
    except Exception as e:
        send("E", "failed", str(e))
        return 1
    watcher = threading.Thread(target=lambda: (office.proc.wait(), (not office.gone) and (
        setattr(office, "gone", True), send("E", "quit"))), daemon=True)
    watcher.start()
    try:
        serve(office)
    finally:
        office.quit()
        try:
            office.proc.wait(timeout=20)
        except Exception:
            office.proc.kill()
        shutil.rmtree(office.profile, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
