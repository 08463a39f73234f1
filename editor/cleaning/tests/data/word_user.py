#!/usr/bin/python3
# word_user.py - plays the user in the word processor for the round-trip tests, over its UNO
# connection: "edit <pipe> <text> <link>" adds a paragraph with the text and a link to the open
# document and closes it; "type <pipe> <text>" adds a paragraph with the text and leaves the
# document open; "quit <pipe>" ends the word processor.
import os
import sys

import uno
from com.sun.star.text.ControlCharacter import PARAGRAPH_BREAK


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
    return ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)


def main():
    action, pipe = sys.argv[1], sys.argv[2]
    desktop = connect(pipe)
    if action == "quit":
        desktop.terminate()
        return 0
    docs = desktop.getComponents().createEnumeration()
    doc = None
    while docs.hasMoreElements():
        doc = docs.nextElement()
    if doc is None:
        return 1
    text = doc.getText()
    cursor = text.createTextCursor()
    cursor.gotoEnd(False)
    text.insertControlCharacter(cursor, PARAGRAPH_BREAK, False)
    if action == "type":
        text.insertString(cursor, sys.argv[3], False)
        return 0
    text.insertString(cursor, sys.argv[3] + " ", False)
    text.insertString(cursor, "picture", False)
    cursor.goLeft(len("picture"), True)
    cursor.setPropertyValue("HyperLinkURL", sys.argv[4])
    # Closed without saving, as the user closes its window and discards the changes.
    doc.setModified(False)
    doc.close(True)
    return 0


if __name__ == "__main__":
    code = main()
    sys.stdout.flush()
    sys.stderr.flush()
    # Ended here, without the interpreter's teardown: the office bridge's own teardown at exit
    # sometimes ends the process by a signal after all its work was done, and the exit code is lost.
    os._exit(code)
