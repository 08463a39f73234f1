// Snapshot.cpp - grabbing a form's window into a PNG file.
#include "platform/ui/qt/Snapshot.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QSet>

#include "platform/ui/qt/FormView.h"

namespace platform::ui::qt {

// The form has to be shown before its view is grabbed, because showing it starts the layout and
// painting that the wait lets finish.
SnapshotResult RenderFormToPng(QtMessageLoop& loop, Form& form, const std::string& pngPath) {
    SnapshotResult result;
    if (!form.Visible()) form.Show();
    FormView& view = loop.ViewOf(form);
    loop.Wait(Millis(50));  // layout and the first paint
    const QImage image = view.grab();
    result.width = image.width();
    result.height = image.height();
    QSet<QRgb> colours;
    // Both loops stop at 64 colours, which keeps the scan of a colourful picture short. An image
    // without pixels counts 0 colours and is therefore reported as blank.
    for (int y = 0; y < image.height() && colours.size() < 64; ++y)
        for (int x = 0; x < image.width() && colours.size() < 64; ++x) colours.insert(image.pixel(x, y));
    result.colours = static_cast<int>(colours.size());
    result.blank = colours.size() <= 1;
    const QString path = QString::fromStdString(pngPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    result.written = image.save(path, "PNG");
    return result;
}

}  // namespace platform::ui::qt
