// ViewClipboard.cpp - the editor's clipboard on the desktop's, and back.
#include "platform/dom/qt/ViewClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform::dom::qt {

void putOnDesktop(const Clipboard& clipboard) {
    // Not deleted here: setMimeData below passes ownership to the desktop's clipboard.
    auto* data = new QMimeData;
    const QByteArray html = QByteArray::fromStdString(clipboard.html());
    if (!clipboard.html().empty()) data->setHtml(QString::fromStdString(clipboard.html()));
    data->setText(QString::fromStdString(clipboard.text()));
    // Set even when the HTML is empty, and as plain bytes, because takeFromDesktop compares
    // exactly these with clipboard.html().
    data->setData(QString::fromLatin1(kEditorClipboardFormat), html);
    QGuiApplication::clipboard()->setMimeData(data);
}

void takeFromDesktop(Clipboard& clipboard, std::string html, std::string text) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // The format alone is not enough, the bytes must match too: with "<B>a</B>" on the desktop and
    // "<B>b</B>" held here, the paste replaces what is held.
    if (data && data->hasFormat(QString::fromLatin1(kEditorClipboardFormat)) &&
        data->data(QString::fromLatin1(kEditorClipboardFormat)).toStdString() == clipboard.html() && !clipboard.empty())
        return;
    clipboard.set(std::move(html), std::move(text));
}

}  // namespace platform::dom::qt
