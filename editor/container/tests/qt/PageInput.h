// PageInput.h - the keys and clicks sent to the page's input widget, and whether the
// page's script has taken them all.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/dom/qt/EditingView.h"
#include "platform/ui/qt/KeysHome.h"

namespace scrivane::container::testing {

// Counts, while it lives, the keys and mouse buttons let go over the page's input widget (by a
// test or by the desktop), while the page counts the keyup and mouseup events it dispatches (a
// key's release comes after its keydown and the character it types; a drag's release is its
// dragend). Keys and clicks travel to
// the page's process apart from its scripts, so an answer of the page's script says nothing of
// them; once the page's count has caught up, every key and click sent has run through the
// page's own handlers.
class PageInput : public QObject {
public:
    explicit PageInput(platform::dom::qt::EditingView& view) : view_(view) { qApp->installEventFilter(this); }
    ~PageInput() override { qApp->removeEventFilter(this); }

    // True once the page has taken every key and click sent to it so far. A page loaded anew starts its
    // count then: what was sent to the one before went with it.
    bool allTaken() {
        const long page = taken();
        if (page == -2) return false;
        if (page == -1) {
            sent_ = 0;
            return true;
        }
        if (page < sent_) return false;
        sent_ = page;  // what the page made itself counts as taken
        return true;
    }
    // A drag and drop runs in the desktop's own loop, which takes some of the keys and buttons
    // let go during it (Ctrl, the button at the drop) for itself: once the drop has landed, what
    // the page took is all there was to take.
    void dropLanded() {
        const long page = taken();
        if (page >= -1) sent_ = std::max(page, 0L);
    }
    // For a failure: how far the page is.
    std::string progress() {
        const long page = taken();
        const std::string sent = std::to_string(sent_) + " keys and clicks sent to it";
        if (page == -2) return "the page's script gave no answer when asked how far it had got with the " + sent;
        if (page == -1) return "the page was loaded anew and had taken none of the " + sent;
        return "the page took " + std::to_string(page) + " of the " + sent;
    }

protected:
    bool eventFilter(QObject* to, QEvent* event) override {
        // A key held back and sent again later (KeysHome) was counted as it was let go.
        if (platform::ui::qt::KeysHome::TypedKey::Replaying()) return false;
        if ((event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) && view_.webView() &&
            to == view_.webView()->focusProxy())
            ++sent_;
        return false;
    }

private:
    struct Answer {
        bool done = false;
        std::string text;
    };

    // The page's count; -1 for a page that had none yet (counted from now), -2 while its script
    // has not answered (within a few seconds of this call). The question stays asked until it is
    // answered: a busy page answers late, and a question asked anew each time would throw away
    // every late answer, so that a page slower than the wait would never be heard.
    long taken() {
        if (!asked_) {
            asked_ = std::make_shared<Answer>();
            view_.webView()->page()->runJavaScript(
                QStringLiteral("(function(){if(window.__pressesTaken===undefined){window.__pressesTaken=0;"
                "var count=function(){window.__pressesTaken++;};"
                "addEventListener('keyup',count,true);addEventListener('mouseup',count,true);addEventListener('dragend',count,true);return '-1';}"
                "return String(window.__pressesTaken);})()"),
                QWebEngineScript::ApplicationWorld, [answer = asked_](const QVariant& v) {
                    answer->text = v.toString().toStdString();
                    answer->done = true;
                });
        }
        // Held here: a count taken meanwhile (from a handler the wait runs) may take this answer.
        const std::shared_ptr<Answer> asked = asked_;
        platform::dom::qt::processEventsUntil([&asked] { return asked->done; }, 5000);
        if (!asked->done) return -2;
        if (asked_ == asked) asked_.reset();
        return asked->text.empty() ? -2 : std::stol(asked->text);
    }

    platform::dom::qt::EditingView& view_;
    long sent_ = 0;
    std::shared_ptr<Answer> asked_;  // the question on its way to the page's script
};

}  // namespace scrivane::container::testing
