// ToolbarView.cpp - bands and tools as Qt widgets; clicks, picks and typing back to the engine.
#include "platform/ui/qt/ToolbarView.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QPointer>
#include <QKeyEvent>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "platform/ui/qt/KeysHome.h"
#include "platform/ui/qt/PopupPlace.h"

namespace platform::ui::qt {

namespace {

// System colours of the bars: face, text, highlight, shadow.
const QColor kFace(0xF0, 0xF0, 0xF0), kText(0, 0, 0), kHighlight(0xFF, 0xFF, 0xFF), kShadow(0xA0, 0xA0, 0xA0);
const QColor kHot(0xCC, 0xE4, 0xF7), kPressed(0x99, 0xC9, 0xEF), kChecked(0xBF, 0xDD, 0xF5);

// Fifteen twips make one pixel at 96 dots per inch, and adding 7 rounds to the nearest: 100 twips
// give 107 / 15 = 7 pixels, 97 give 6.
int px(std::int32_t twips) { return (twips + 7) / 15; }

// The low byte is red, the next green, the third blue, so 0x0000FF is pure red.
QColor oleColour(std::int32_t ole) { return QColor(ole & 0xFF, (ole >> 8) & 0xFF, (ole >> 16) & 0xFF); }

QString qText(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

// A drawn glyph for a bitmap name of the control: the built-in pictures are drawn, not loaded.
QPixmap glyph(const QString& name) {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Names are compared in capitals, so "Check1" and "CHECK1" draw the same picture.
    const QString n = name.toUpper();
    if (n == "DEFAULT") {
        p.fillRect(1, 1, 14, 14, QColor(0, 0xA0, 0));
        p.fillRect(3, 3, 10, 10, QColor(0, 0, 0xC0));
        return pm;
    }
    if (n == "CHECK1") {
        p.setPen(QPen(kText, 2));
        p.drawPolyline(QPolygon({QPoint(3, 8), QPoint(6, 11), QPoint(13, 4)}));
        return pm;
    }
    if (n == "BLANK" || n == "SPACE") return pm;
    if (n == "BAR") {
        p.setPen(kShadow);
        p.drawLine(7, 1, 7, 14);
        return pm;
    }
    // Any other picture: a tile in a colour of its own with the name's first letter.
    const uint hash = qHash(n);
    // The hue comes from the name's hash, so one name keeps its colour from one drawing to the
    // next: a hash of 725 gives hue 5. Saturation and brightness are fixed, so the tiles differ in
    // hue alone.
    QColor tile = QColor::fromHsv(static_cast<int>(hash % 360), 110, 200);
    p.setPen(tile.darker(140));
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    QFont f("Sans", 7, QFont::Bold);
    p.setFont(f);
    p.setPen(Qt::white);
    // A leading underscore is skipped, so "_SAVE" shows S.
    QString letter = n.startsWith('_') ? n.mid(1, 1) : n.left(1);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, letter);
    return pm;
}

// A button of a band: picture and caption placed by the tool's style and caption alignment.
class ToolButton : public QAbstractButton {
public:
    // A tool without a picture of its own shows its caption alone; one the bars' owner gave a
    // picture shows it as the band's tools with pictures do (with their captions, or without).
    ToolButton(BarTool& tool, QPixmap pic, bool bandCaptions, QWidget* parent)
        : QAbstractButton(parent), tool_(tool), pic_(std::move(pic)),
          style_(tool.style == 1 && tool.picture[0].empty() && !pic_.isNull() ? (bandCaptions ? 3 : 2) : tool.style) {
        // Clicking a tool must not take the keyboard from the field the user is typing in.
        setFocusPolicy(Qt::NoFocus);
        // The checked look is painted from the tool's own flag; Qt's check state would flip at
        // each click without the engine's say.
        setCheckable(false);
        setAttribute(Qt::WA_Hover);
        setEnabled(tool.enabled);
        if (!tool.toolTip.empty()) setToolTip(qText(tool.toolTip));
        setText(qText(tool.caption));
    }

    // Style 1 is caption only, so a picture is left out there even when one exists.
    bool showsPicture() const { return style_ != 1 && !pic_.isNull(); }
    // A tool meant to show only its picture falls back to its caption when the picture is null, so
    // the button still says what it is.
    bool showsCaption() const {
        return !tool_.caption.empty() && (style_ == 1 || style_ == 3 || style_ == 4 || pic_.isNull());
    }
    // Alignments 3 and 4 stack caption and picture, which makes the button tall instead of wide;
    // sizeHint has to agree with what paintEvent draws.
    bool vertical() const {
        return showsPicture() && showsCaption() && (tool_.captionAlignment == 3 || tool_.captionAlignment == 4);
    }

    // Worked with a caption 40 pixels wide in a font 15 high: side by side the button is 16 + 40 +
    // 4 + 10 = 70 wide and 16 + 8 = 24 high; stacked it is 50 wide and 16 + 15 + 8 = 39 high.
    QSize sizeHint() const override {
        QFontMetrics fm(font());
        int tw = showsCaption() ? fm.horizontalAdvance(text()) : 0;
        int th = fm.height();
        if (vertical()) return {std::max(tw, 16) + 10, 16 + th + 8};
        int w = (showsPicture() ? 16 : 0) + tw + (showsPicture() && showsCaption() ? 4 : 0) + 10;
        return {std::max(w, 24), std::max(th, 16) + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool hot = underMouse() && isEnabled();
        // Checked wins over pressed, and pressed over hot. The default QColor is invalid and
        // stands for no background, so a tool at rest shows the band behind it.
        QColor fill = tool_.checked ? kChecked : isDown() ? kPressed : hot ? kHot : QColor();
        if (fill.isValid()) {
            p.setPen(tool_.checked || isDown() ? QColor(0x56, 0x9D, 0xE5) : QColor(0x99, 0xC9, 0xEF));
            p.setBrush(fill);
            p.drawRoundedRect(r, 2, 2);
        }
        QPixmap pic = pic_;
        // A disabled tool is drawn from a grey copy, leaving pic_ as it is. Halving the brightness
        // and adding 110 squeezes it into 110 to 237, so black turns mid grey and white light
        // grey; alpha is kept so the surroundings stay clear.
        if (!isEnabled() && !pic.isNull()) {
            QImage gray = pic.toImage().convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < gray.height(); ++y)
                for (int x = 0; x < gray.width(); ++x) {
                    QColor c = gray.pixelColor(x, y);
                    int g = qGray(c.rgb()) / 2 + 110;
                    gray.setPixelColor(x, y, QColor(g, g, g, c.alpha()));
                }
            pic = QPixmap::fromImage(gray);
        }
        p.setPen(isEnabled() ? kText : kShadow);
        QFontMetrics fm(font());
        const int tw = fm.horizontalAdvance(text());
        const QRect all = rect();
        if (showsPicture() && showsCaption()) {
            switch (tool_.captionAlignment) {
            case 3:  // caption above the picture
                p.drawText(QRect(0, 3, all.width(), fm.height()), Qt::AlignHCenter, text());
                p.drawPixmap((all.width() - 16) / 2, all.height() - 16 - 3, pic);
                break;
            case 4:  // caption below the picture
                p.drawPixmap((all.width() - 16) / 2, 3, pic);
                p.drawText(QRect(0, 3 + 16 + 1, all.width(), fm.height()), Qt::AlignHCenter, text());
                break;
            case 1: {  // caption left of the picture
                // Centres caption, gap of 4 and picture of 16 as one block. In a button 80 wide
                // with a caption of 40, x is 10, the picture starts at 54 and ends at 70, which
                // leaves 10 on the right too.
                int x = (all.width() - tw - 4 - 16) / 2;
                p.drawText(QRect(x, 0, tw, all.height()), Qt::AlignVCenter, text());
                p.drawPixmap(x + tw + 4, (all.height() - 16) / 2, pic);
                break;
            }
            case 5:  // caption over the picture's centre
                p.drawPixmap((all.width() - 16) / 2, (all.height() - 16) / 2, pic);
                p.drawText(all, Qt::AlignCenter, text());
                break;
            default: {  // caption right of the picture
                int x = (all.width() - tw - 4 - 16) / 2;
                p.drawPixmap(x, (all.height() - 16) / 2, pic);
                p.drawText(QRect(x + 20, 0, tw, all.height()), Qt::AlignVCenter, text());
            }
            }
        } else if (showsPicture()) {
            p.drawPixmap((all.width() - pic.width()) / 2, (all.height() - pic.height()) / 2, pic);
        } else {
            p.drawText(all, Qt::AlignCenter, text());
        }
    }

private:
    // A plain reference. The click handler that makeTool connects holds the tool for as long as
    // the button exists, so the tool can't go before it.
    BarTool& tool_;
    QPixmap pic_;
    // The style as drawn, which can differ from the tool's: a caption-only tool that was given a
    // picture is drawn as style 3 in a band with captions and as style 2 elsewhere.
    int style_;
};

// The grip at a docked band's start.
class Grip : public QWidget {
public:
    explicit Grip(QWidget* parent) : QWidget(parent) { setFixedWidth(7); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int y = 4; y < height() - 4; y += 3) {
            p.fillRect(2, y, 2, 2, kShadow);
            p.fillRect(3, y + 1, 1, 1, kHighlight);
        }
    }
};

class BandFrame : public QFrame {
public:
    BandFrame(Band& band, bool customizing, QWidget* parent) : QFrame(parent), band_(band), customizing_(customizing) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QRect r = rect().adjusted(0, 0, -1, -1);
        p.fillRect(r, band_.kind == BandKind::MenuBar || band_.kind == BandKind::StatusBar ? kFace : kFace.lighter(103));
        p.setPen(kHighlight);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(kShadow);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        if (customizing_ && BarEngine::customizable(band_)) {
            // A band being arranged is outlined, so the user sees where tools can go.
            p.setPen(QPen(QColor(0x1E, 0x5A, 0xA8), 1, Qt::DashLine));
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
    }

private:
    Band& band_;
    bool customizing_;
};

// A list or text box of style 3 shows its caption as a label before it.
QWidget* withCaption(const BarTool& tool, QWidget* field, QWidget* parent) {
    // Without a caption the field itself is the tool's widget. Otherwise the wrapper is, and
    // adding the field to its layout makes the wrapper the field's parent, so both are shown,
    // hidden and deleted together.
    if (tool.style != 3 || tool.caption.empty()) return field;
    auto* both = new QWidget(parent);
    auto* h = new QHBoxLayout(both);
    h->setContentsMargins(2, 0, 0, 0);
    h->setSpacing(3);
    h->addWidget(new QLabel(qText(tool.caption), both));
    h->addWidget(field);
    return both;
}

}  // namespace

QPixmap ToolbarView::picture(const std::string& image, std::int32_t transparentColor) {
    // The null pixmap tells ToolButton that there is no picture, which makes it show the caption
    // instead.
    if (image.empty()) return {};
    QPixmap file;
    const QString path = qText(image);
    // A slash marks a file path. A name without one, or a file that can't be loaded, ends in a
    // drawn glyph.
    if (path.contains('/') && file.load(path)) {
        const bool ownAlpha = file.hasAlphaChannel();
        QImage img = file.toImage().convertToFormat(QImage::Format_ARGB32);
        // A bitmap's transparent colour is masked out; a picture with transparency of its own
        // (a theme's icon) is drawn as it is.
        const QRgb clear = oleColour(transparentColor).rgb();
        // Only the colour is compared, not the alpha, and a match becomes fully transparent. This
        // comes before scaling, because smooth scaling blends the key colour into its neighbours
        // and the exact comparison would then miss those pixels.
        for (int y = 0; !ownAlpha && y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == (clear & 0xFFFFFF)) img.setPixel(x, y, 0);
        // Larger pictures shrink with their proportions kept, so 32 by 24 becomes 16 by 12;
        // smaller ones are not enlarged.
        if (img.width() > 16 || img.height() > 16) img = img.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return QPixmap::fromImage(img);
    }
    return glyph(path);
}

ToolbarView::ToolbarView(BarEngine& engine, QWidget* parent) : QWidget(parent), engine_(engine) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kFace);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Both signals only ask for a rebuild later, so the engine may raise them many times in one
    // operation at the cost of one rebuild. The connections are kept so that the destructor can
    // undo them.
    repaint_ = engine_.OnRepaint.connect([this] { scheduleRebuild(); });
    redraw_ = engine_.OnToolRedraw.connect([this](BarTool&) { scheduleRebuild(); });
    engine_.popupPresenter = [this](Band& b, std::optional<std::int32_t> x, std::optional<std::int32_t> y) {
        present(b, x, y);
    };
    // Remembers the field the user left when the focus moves from elsewhere in this window into
    // the bars. Moves inside the bars or from another window don't count, so giveFocusBack returns
    // to the place of typing.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (old && now && isAncestorOf(now) && !isAncestorOf(old) && old->window() == window()) typedAt_ = old;
    });
    rebuild();
}

ToolbarView::~ToolbarView() {
    // The override cursor belongs to the whole application, so a view destroyed in mid-drag has to
    // take it back or the drag cursor would stay.
    if (drag_.moving) QApplication::restoreOverrideCursor();
    engine_.OnRepaint.disconnect(repaint_);
    engine_.OnToolRedraw.disconnect(redraw_);
    // The presenter holds a pointer to this view; the engine must not be left calling it.
    engine_.popupPresenter = nullptr;
}

// Queued on this view, so the action runs after the current signal handler has returned, and is
// dropped if the view is destroyed first.
void ToolbarView::afterSignal(std::function<void()> act) {
    QMetaObject::invokeMethod(this, std::move(act), Qt::QueuedConnection);
}

void ToolbarView::giveFocusBack() {
    QWidget* focus = QApplication::focusWidget();
    // Acts only while the focus is still in the bars. If the command moved it elsewhere, to a
    // dialog or another field, that choice stands. A hidden or disabled field is not given the
    // focus either.
    if (!typedAt_ || !focus || !isAncestorOf(focus) || !typedAt_->isVisible() || !typedAt_->isEnabled()) return;
    typedAt_->setFocus(Qt::OtherFocusReason);
}

void ToolbarView::scheduleRebuild() {
    // Further requests join the one already waiting. The timer checks pending_ again, because a
    // rebuild done in the meantime clears it and has already covered the request.
    if (pending_) return;
    pending_ = true;
    QTimer::singleShot(0, this, [this] {
        if (pending_) rebuild();
    });
}

QWidget* ToolbarView::bandWidget(const std::string& band) const {
    for (const auto& [name, w] : bandWidgets_)
        if (name == band) return w;
    return nullptr;
}

QWidget* ToolbarView::widgetOf(const std::string& band, const std::string& tool) const {
    // The tab joins band and tool into one key, since a tool's name alone can occur in several
    // bands. makeBand writes the key in the same form.
    const std::string key = band + "\t" + tool;
    for (const auto& [k, w] : widgets_)
        if (k == key) return w;
    return nullptr;
}

void ToolbarView::rebuild() {
    pending_ = false;
    // The widgets stay while a tool is dragged: the drag holds the pressed one.
    if (!drag_.band.empty()) {
        // The release of the mouse in customizeMouse finds this flag and schedules the rebuild
        // that was put off here.
        deferred_ = true;
        return;
    }
    // These tables point at widgets that are about to be deleted, so they are emptied first and
    // filled again by makeBand.
    widgets_.clear();
    bandWidgets_.clear();
    customizing_.clear();
    strip_ = nullptr;
    // The marker is a child of the view and not of the content, so it outlives the rebuild and
    // only has to be hidden.
    if (marker_) marker_->hide();
    if (content_) {
        // Hidden at once, so the layout gives the old content no room beside the new; the deletion
        // itself waits for the event loop.
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget(this);
    layout()->addWidget(content_);
    auto* rows = new QVBoxLayout(content_);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    // The size is rounded to whole points, so 8.25 becomes 8 and 8.5 becomes 9.
    QFont f(qText(engine_.font.name == "MS Sans Serif" ? std::string("Sans") : engine_.font.name),
            static_cast<int>(engine_.font.size + 0.5));
    f.setBold(engine_.font.bold);
    f.setItalic(engine_.font.italic);
    f.setUnderline(engine_.font.underline);
    f.setStrikeOut(engine_.fontStrikethrough);
    content_->setFont(f);
    // Hidden bars leave an empty content widget, so the view holds none of the old tools.
    if (!engine_.visible) return;
    engine_.recalcLayout();

    // Keyed by dock line, so walking the map gives the rows from top to bottom. Bands of any
    // docking area but 4, which is floating, land in these rows.
    std::map<std::int32_t, std::vector<Band*>> lines;  // top dock lines
    std::vector<Band*> floating, status;
    for (const auto& b : engine_.bands()) {
        if (!b->visible || b->kind == BandKind::Popup) continue;
        if (b->kind == BandKind::StatusBar)
            status.push_back(b.get());
        else if (b->dockingArea == 4)
            floating.push_back(b.get());
        else
            lines[b->dockLine].push_back(b.get());
    }
    // Lays bands side by side. Either the last band takes the spare width, or a stretch after it
    // does and the bands keep their natural size.
    auto addRow = [&](const std::vector<Band*>& bands, bool stretchLast) {
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        for (Band* b : bands) row->addWidget(makeBand(*b, content_), stretchLast && b == bands.back() ? 1 : 0);
        if (!stretchLast) row->addStretch(1);
        rows->addLayout(row);
    };
    for (auto& [line, bands] : lines) {
        // Bands with the same offset keep the engine's order, so a rebuild doesn't make them swap
        // places.
        std::stable_sort(bands.begin(), bands.end(), [](Band* a, Band* b) { return a->dockOffset < b->dockOffset; });
        addRow(bands, bands.size() == 1 && bands.front()->kind == BandKind::MenuBar);
    }
    for (Band* b : floating) {
        auto* frame = new QFrame(content_);
        frame->setFrameShape(QFrame::StyledPanel);
        auto* v = new QVBoxLayout(frame);
        v->setContentsMargins(1, 1, 1, 1);
        v->setSpacing(0);
        auto* title = new QLabel(qText(b->caption), frame);
        title->setStyleSheet("background:#2B579A;color:white;padding:1px 4px;font-weight:bold;");
        v->addWidget(title);
        v->addWidget(makeBand(*b, frame));
        auto* row = new QHBoxLayout;
        row->addWidget(frame);
        row->addStretch(1);
        rows->addLayout(row);
    }
    if (engine_.customizing()) makeStrip(content_);
    // The stretch takes the spare height and so pushes the status bars, added after it, to the
    // bottom edge.
    rows->addStretch(1);
    for (Band* b : status) addRow({b}, true);
    content_->show();
}

void ToolbarView::makeStrip(QWidget* parent) {
    auto* strip = new QFrame(parent);
    strip->setObjectName("customizeStrip");
    strip->setStyleSheet("#customizeStrip{background:#FFF8D8;border:1px solid #C8B560;}");
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(6, 2, 4, 2);
    auto* hint = new QLabel(qText(engine_.customizeHint), strip);
    row->addWidget(hint, 1);
    // The engine's actions run once the click is over: they rebuild the bars, the strip with them.
    auto button = [&](const std::string& text, const char* name, void (BarEngine::*action)()) {
        auto* b = new QPushButton(qText(text), strip);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, this,
                         [this, action] { QTimer::singleShot(0, this, [this, action] { (engine_.*action)(); }); });
        row->addWidget(b);
    };
    button(engine_.customizeCommandsText, "customizeCommands", &BarEngine::requestCustomizeDialog);
    button(engine_.customizeResetText, "customizeReset", &BarEngine::resetLayout);
    button(engine_.customizeDoneText, "customizeDone", &BarEngine::endCustomize);
    // The cast relies on the parent having a vertical box layout, as the content widget made in
    // rebuild does. The strip is placed after the docked and floating bands and before the
    // stretch.
    static_cast<QVBoxLayout*>(parent->layout())->addWidget(strip);
    strip_ = strip;
}

void ToolbarView::contextMenuEvent(QContextMenuEvent* e) {
    QMenu menu(this);
    // Post the engine's action: it may rebuild the bars or open a dialog.
    auto later = [this](std::function<void()> act) { QTimer::singleShot(0, this, std::move(act)); };
    for (const auto& b : engine_.bands()) {
        if (b->kind != BandKind::Toolbar || b->caption.empty()) continue;
        QAction* a = menu.addAction(qText(b->caption));
        a->setCheckable(true);
        a->setChecked(b->visible);
        // A counted reference, so the band is still there when the posted action runs, even if the
        // engine has let go of it by then.
        BandRef band = b;
        QObject::connect(a, &QAction::triggered, &menu,
                         [this, later, band](bool on) { later([this, band, on] { engine_.setBandVisible(*band, on); }); });
    }
    if (!engine_.customizeText.empty()) {
        if (!menu.isEmpty()) menu.addSeparator();
        auto entry = [&](const std::string& text, const char* name, void (BarEngine::*action)()) {
            QAction* a = menu.addAction(qText(text));
            a->setObjectName(name);
            QObject::connect(a, &QAction::triggered, &menu,
                             [this, later, action] { later([this, action] { (engine_.*action)(); }); });
        };
        // Outside arranging there is a single entry that begins it; while arranging, the menu
        // offers the same reset and done actions as the strip.
        if (!engine_.customizing()) {
            entry(engine_.customizeText, "customizeBegin", &BarEngine::beginCustomize);
        } else {
            entry(engine_.customizeText, "customizeRequest", &BarEngine::requestCustomize);
            entry(engine_.customizeResetText, "customizeReset", &BarEngine::resetLayout);
            entry(engine_.customizeDoneText, "customizeDone", &BarEngine::endCustomize);
        }
    }
    if (menu.isEmpty()) return;
    // The menu lives on this stack frame, so the pointer to it is valid only while exec runs and
    // is cleared right after.
    popup_ = &menu;
    menu.exec(e->globalPos());
    popup_ = nullptr;
}

Band* ToolbarView::dropPlace(const QPoint& global, std::int32_t& position, QRect* marker) const {
    // Positions count from 1 and mean "before that tool"; 0 means after the last one, and is also
    // what is left when no band is hit.
    position = 0;
    for (const auto& [name, frame] : bandWidgets_) {
        const QPoint at = frame->mapFromGlobal(global);
        if (!frame->isVisible() || !frame->rect().contains(at)) continue;
        BandRef band = engine_.findBand(name);
        if (!band) return nullptr;
        int x = -1, lastRight = 4;
        // With tool centres at 20, 60 and 100, a pointer at 50 passes the first and stops at the
        // second, giving position 2. Tools without a widget are skipped but still counted, so the
        // position fits the engine's list and not just the visible tools.
        for (std::size_t i = 0; i < band->tools.size(); ++i) {
            QWidget* w = widgetOf(name, band->tools[i]->name);
            if (!w) continue;
            const QRect r(w->mapTo(frame, QPoint(0, 0)), w->size());
            if (at.x() < r.center().x()) {
                position = static_cast<std::int32_t>(i) + 1;
                x = r.left() - 1;
                break;
            }
            lastRight = r.right() + 1;
        }
        // No tool lies right of the pointer, so the marker goes behind the last one, or near the
        // band's start when it shows none.
        if (x < 0) x = lastRight + 1;
        // Converted to the view's coordinates, since the marker is a child of the view and not of
        // the band.
        if (marker) *marker = QRect(frame->mapTo(this, QPoint(x - 1, 2)), QSize(3, std::max(frame->height() - 4, 4)));
        return band.get();
    }
    return nullptr;
}

bool ToolbarView::eventFilter(QObject* watched, QEvent* e) {
    // Outside arranging, events pass untouched and the tools work as ordinary widgets. While
    // arranging, mouse events on tools are taken here before the widgets see them.
    if (!engine_.customizing()) return false;
    const QEvent::Type type = e->type();
    const bool mouse = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                       type == QEvent::MouseMove || type == QEvent::MouseButtonDblClick;
    if (!mouse) return false;
    auto* m = static_cast<QMouseEvent*>(e);
    // Tools are looked up first; what reaches the loop below is the frame itself, the room between
    // and behind the tools.
    if (customizing_.count(watched)) return customizeMouse(static_cast<QWidget*>(watched), m);
    // A press on a band's free room picks the band.
    for (const auto& [name, frame] : bandWidgets_)
        if (frame == watched && type == QEvent::MouseButtonPress && m->button() == Qt::LeftButton) {
            if (BandRef band = engine_.findBand(name)) engine_.pickBand(*band);
            return true;
        }
    return false;
}

bool ToolbarView::customizeMouse(QWidget* w, QMouseEvent* e) {
    // The caller has checked that the widget is in the table, so the lookup adds no empty entry.
    const std::string& key = customizing_[w];
    // Splits at the first tab: "Main\tSave" gives band "Main" and tool "Save".
    const std::string bandName = key.substr(0, key.find('\t')), toolName = key.substr(key.find('\t') + 1);
    BandRef band = engine_.findBand(bandName);
    ToolRef tool = engine_.findTool(toolName);
    // The engine may have dropped the tool or band before the rebuild caught up; the event is then
    // swallowed.
    if (!band || !tool) return true;
    const QPoint global = e->globalPosition().toPoint();
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        if (e->button() != Qt::LeftButton) return false;  // the right button's menu
        auto it = std::find(band->tools.begin(), band->tools.end(), tool);
        if (it == band->tools.end()) return true;
        // A press only records where a drag could start, with the tool's index counted from 1.
        // From here until the release drag_.band is set, which is what makes rebuild wait.
        drag_ = {bandName, static_cast<std::int32_t>(it - band->tools.begin()) + 1, global, false};
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // Qt sends another release after the double click. With the drag cleared, that release
        // does nothing more, and the tool opens from the timer once the event is over.
        drag_ = {};
        QTimer::singleShot(0, this, [this, tool, band] { engine_.openTool(*tool, band.get()); });
        return true;
    case QEvent::MouseMove: {
        if (drag_.band.empty()) return true;
        if (!drag_.moving) {
            // Small movements still count as a click. With a start distance of 10, 6 across and 3
            // down make 9 and do nothing; 6 and 4 make 10 and start the drag.
            if ((global - drag_.pressedAt).manhattanLength() < QApplication::startDragDistance()) return true;
            drag_.moving = true;
            QApplication::setOverrideCursor(Qt::DragMoveCursor);
            // Reached once per drag, since moving is set by now; later moves only shift the
            // marker.
            engine_.beginToolDrag(*band, drag_.index);
        }
        std::int32_t position = 0;
        QRect place;
        Band* to = dropPlace(global, position, &place);
        if (!marker_) {
            marker_ = new QFrame(this);
            marker_->setObjectName("dropMarker");
            marker_->setStyleSheet("background:#1E5AA8;");
        }
        // The marker shows only over a band that takes tools, by the same test the release uses,
        // so what the user sees matches what a drop will do.
        if (to && BarEngine::customizable(*to)) {
            marker_->setGeometry(place);
            marker_->raise();
            marker_->show();
        } else {
            marker_->hide();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (drag_.band.empty()) return true;
        // Copied and cleared before the engine is called, so that a rebuild triggered by the drop
        // is no longer held back by a drag that is over.
        const ToolDrag d = drag_;
        drag_ = {};
        if (marker_) marker_->hide();
        if (d.moving) {
            QApplication::restoreOverrideCursor();
            std::int32_t position = 0;
            Band* to = dropPlace(global, position, nullptr);
            // Released off the bars, the tool leaves its band; over a band that takes no tools,
            // nothing moves.
            if (!to || BarEngine::customizable(*to)) engine_.dropTool(*band, d.index, to, position);
        } else {
            // Pressed and released without a drag, the tool is reported to the engine as clicked.
            engine_.clickTool(*tool, band.get());
        }
        // Makes up for a rebuild that was asked for while the button was down.
        if (deferred_) {
            deferred_ = false;
            scheduleRebuild();
        }
        return true;
    }
    default: return true;
    }
}

QWidget* ToolbarView::makeBand(Band& band, QWidget* parent) {
    const bool customizing = engine_.customizing();
    auto* frame = new BandFrame(band, customizing, parent);
    bandWidgets_.emplace_back(band.name, frame);
    if (customizing) frame->installEventFilter(this);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(2, 2, 4, 2);
    row->setSpacing(1);
    // Floating bands carry a title instead of a grip, and menu and status bars have neither.
    if (band.kind == BandKind::Toolbar && band.dockingArea != 4) row->addWidget(new Grip(frame));
    for (const auto& t : band.tools) {
        if (!t->visible) continue;
        if (QWidget* w = makeTool(band, *t, frame)) {
            // Button tools of a status bar share the spare width equally; in other bands tools
            // keep their own size.
            row->addWidget(w, band.kind == BandKind::StatusBar && t->kind == ToolKind::Button ? 1 : 0);
            widgets_.emplace_back(band.name + "\t" + t->name, w);
            if (customizing && BarEngine::customizable(band)) {
                // The tool's widgets take no input of their own while the bars are arranged.
                w->setEnabled(true);
                // A list box or a captioned field consists of several widgets, and the mouse goes
                // to the innermost. Each part therefore gets the filter and leads back to the same
                // tool. They are enabled first because Qt gives a disabled widget no mouse input,
                // and a disabled tool must still be movable.
                QList<QWidget*> all = w->findChildren<QWidget*>();
                all.push_back(w);
                for (QWidget* part : all) {
                    part->setEnabled(true);
                    part->installEventFilter(this);
                    customizing_[part] = band.name + "\t" + t->name;
                }
            }
        }
    }
    if (band.kind == BandKind::MenuBar) row->addStretch(1);
    return frame;
}

QWidget* ToolbarView::makeTool(Band& band, BarTool& tool, QWidget* parent) {
    // The handlers hold the tool and its band, so a click that arrives after the engine dropped
    // them still finds them.
    ToolRef ref = engine_.toolRef(tool);
    std::shared_ptr<Band> bandRef = engine_.findBand(band.name);
    // A tool the engine can't give a reference for gets no widget, and makeBand leaves it out.
    if (!ref) return nullptr;
    switch (tool.kind) {
    case ToolKind::Separator: {
        auto* line = new QFrame(parent);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setFixedWidth(6);
        return line;
    }
    case ToolKind::ListBox: {
        auto* box = new QComboBox(parent);
        // The list takes the focus by a click but is passed over by the Tab key.
        box->setFocusPolicy(Qt::ClickFocus);
        for (const auto& item : tool.items) box->addItem(qText(item.text));
        box->setCurrentIndex(tool.listIndex);
        // A box of 1500 twips is 100 pixels, plus 24 for the arrow makes 124; narrow boxes are
        // widened to 60.
        box->setFixedWidth(std::max(px(tool.boxWidth) + 24, 60));  // the box's text and its arrow
        box->setMaxVisibleItems(std::max(tool.dropDownLines, 1));
        box->setEnabled(tool.enabled);
        if (!tool.toolTip.empty()) box->setToolTip(qText(tool.toolTip));
        // activated reports picks by the user and not changes made in code, so setting the index
        // while building the box starts no command. Picking the current item again is reported
        // too.
        QObject::connect(box, QOverload<int>::of(&QComboBox::activated), box, [this, ref, bandRef](int index) {
            // Reported once the box's signal has returned: the pick's command may open a dialog
            // and rebuild the bars, this box with them. The keys typed meanwhile are for what the
            // command brings up (the page the pick was made for, or the dialog it shows), not for
            // the list: they wait for the command to be done.
            auto held = std::make_shared<KeysHome::KeysHeld>();
            afterSignal([this, ref, bandRef, index, held, self = QPointer<ToolbarView>(this)] {
                BarTool& tool = *ref;
                auto choose = [&tool, index] {
                    tool.listIndex = index;
                    tool.text = index >= 0 && index < static_cast<int>(tool.items.size())
                                    ? tool.items[static_cast<std::size_t>(index)].text
                                    : std::string();
                };
                // A pick changes the list's text, then chooses it; what the change's handlers set
                // the list to meanwhile (a status refresh showing the selection's state) does not
                // replace the user's pick.
                choose();
                engine_.changeTool(tool, bandRef.get());
                choose();
                engine_.clickTool(tool, bandRef.get());
                // The keys typed after the pick, held till now, are the page's again: on a busy
                // desktop they came before the bars' rebuild took the box and its focus away.
                if (self) giveFocusBack();
                held->release();
            });
        });
        return withCaption(tool, box, parent);
    }
    case ToolKind::TextBox: {
        auto* edit = new QLineEdit(qText(tool.text), parent);
        edit->setFixedWidth(std::max(px(tool.boxWidth), 60));
        edit->setEnabled(tool.enabled);
        if (!tool.toolTip.empty()) edit->setToolTip(qText(tool.toolTip));
        // Only Enter hands the typed text over. It is stored in the tool at once, while the edit
        // surely exists; the engine hears of it after the signal has returned.
        QObject::connect(edit, &QLineEdit::returnPressed, edit, [this, ref, bandRef, edit] {
            ref->text = edit->text().toStdString();
            afterSignal([this, ref, bandRef] { engine_.changeTool(*ref, bandRef.get()); });
        });
        return withCaption(tool, edit, parent);
    }
    case ToolKind::Button: break;
    }
    // A status tool without a picture is a sunken panel that takes no clicks, showing its caption
    // or, if that is empty, its text.
    if (band.kind == BandKind::StatusBar && tool.picture[0].empty()) {
        auto* label = new QLabel(qText(tool.caption.empty() ? tool.text : tool.caption), parent);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        return label;
    }
    // The owner's hook, when set, decides the picture and is given the tool's own as a starting
    // point.
    const std::string image = pictureOf ? pictureOf(tool.name, tool.picture[0]) : tool.picture[0];
    // One tool of style 3 is enough to make this a band with captions. Menu bars are left out, so
    // a menu title that is given a picture shows the picture alone.
    const bool captions = band.kind != BandKind::MenuBar &&
                          std::any_of(band.tools.begin(), band.tools.end(), [](const auto& t) { return t->style == 3; });
    auto* button = new ToolButton(tool, picture(image, tool.transparentColor), captions, parent);
    // The button is the connection's context, so the handler and the references it holds go when
    // the button does.
    QObject::connect(button, &QAbstractButton::clicked, button, [this, ref, bandRef] { engine_.clickTool(*ref, bandRef.get()); });
    return button;
}

namespace {
// While it lives, the keys the user types at a menu closed by a choice go on to `to`.
class MenuKeysOn : public QObject {
public:
    MenuKeysOn(QMenu& menu, QWidget* to) : menu_(menu), to_(to) { menu_.installEventFilter(this); }
    ~MenuKeysOn() override { menu_.removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Passes on only keys that come from the desktop and only once the menu is hidden; while
        // it is open, they are its own for moving and choosing. Without a target window the menu
        // keeps them.
        if ((e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease && e->type() != QEvent::ShortcutOverride) ||
            !e->spontaneous() || menu_.isVisible() || !to_ || !to_->windowHandle())
            return false;
        // ShortcutOverride is Qt's question ahead of a key press. It is swallowed, because sending
        // it on as well as the press would hand over one keystroke twice.
        if (e->type() != QEvent::ShortcutOverride) KeysHome::TypedKey::of(*static_cast<QKeyEvent*>(e)).sendThrough(*to_->windowHandle());
        return true;
    }

private:
    QMenu& menu_;
    // A guarded pointer, since the command that runs while this object lives may close the target
    // window.
    QPointer<QWidget> to_;
};
}  // namespace

// Shows the band as a menu and waits until it closes, then reports the choice. The place needs
// both x and y, in twips from the view's corner: x 1500 opens it 100 pixels in.
void ToolbarView::present(Band& band, std::optional<std::int32_t> x, std::optional<std::int32_t> y) {
    QMenu menu(this);
    ToolRef chosen;
    // Holds the band through the menu's own event loop, so it can still be named to the engine
    // when the choice is reported.
    const std::shared_ptr<Band> on = engine_.findBand(band.name);
    for (const auto& t : band.tools) {
        if (!t->visible) continue;
        if (t->kind == ToolKind::Separator) {
            menu.addSeparator();
            continue;
        }
        // A tool without a caption is listed by its tooltip, so its entry isn't blank.
        QAction* a = menu.addAction(qText(t->caption.empty() ? t->toolTip : t->caption));
        a->setObjectName(qText(t->name));
        a->setEnabled(t->enabled);
        // A checked tool shows its second picture, or the drawn tick when it has none; the owner's
        // hook is asked only for unchecked tools.
        if (t->checked) a->setIcon(picture(t->picture[1].empty() ? "CHECK1" : t->picture[1], t->transparentColor));
        else if (const std::string image = pictureOf ? pictureOf(t->name, t->picture[0]) : t->picture[0]; !image.empty())
            a->setIcon(picture(image, t->transparentColor));
        ToolRef tool = t;
        // Only notes the choice. The menu is still closing at this point, and the engine is told
        // after exec has returned.
        QObject::connect(a, &QAction::triggered, &menu, [&chosen, tool] { chosen = tool; });
    }
    // Where it was asked for: at the given place, at the caret for a menu opened with the
    // keyboard, else at the pointer.
    QPoint at = x && y ? mapToGlobal(QPoint(px(*x), px(*y))) : PopupPlace::current().value_or(QCursor::pos());
    popup_ = &menu;
    menu.exec(at);
    popup_ = nullptr;
    // Reported once the menu is closed, so the choice may change the bands freely; and before
    // anything the user did after choosing it: the keys typed at once wait for what it brings up.
    // Keys the desktop still sends to the menu (typed before it had let the keyboard go) are
    // typed at this window: the menu gone takes none.
    std::optional<KeysHome::KeysHeld> held;
    // Declared after the menu, so it is destroyed before it and takes its filter off a menu that
    // still exists.
    MenuKeysOn passOn(menu, window());
    if (chosen) {
        held.emplace();
        engine_.clickTool(*chosen, on.get());
    }
    // Key events already queued for the menu are delivered here, while passOn can still send them
    // to the window; after the return both it and the menu are gone.
    QCoreApplication::processEvents();
}

}  // namespace platform::ui::qt
