// DhtmlEditWait_test.cpp - the readiness gate on the test clock: a document ready late, one never
// ready, a wait stopped from inside, the busy time-out, a tear-down inside a wait, and the
// modification marks and undo snapshot across a write.
#include <gtest/gtest.h>

#include <algorithm>

#include "editor/control/frmDocumentNotReadyWait.h"
#include "editor/control/tests/DhtmlEditDoubles.h"
#include "platform/com/ComError.h"
#include "platform/dom/Document.h"

using namespace scrivane;
using namespace scrivane::testing;
using platform::ui::Millis;

namespace {

const char* kLateDoc = "<html><head><title>T</title></head><body><p>Late body</p></body></html>";

// A surface whose document is still loading; the clock starts at 0.
struct Loading : Surface {
    Loading() {
        component->setDocumentHTML(kLateDoc);
        component->DOM()->setReadyState("loading");
    }
    // The document completes at `at` on the test clock.
    void completeAt(Millis at) {
        auto timer = std::make_shared<platform::ui::MessageLoop::TimerId>();
        *timer = fw.loop.StartTimer(at - fw.loop.Now(), [this, timer] {
            component->DOM()->setReadyState("complete");
            fw.loop.StopTimer(*timer);
        });
    }
    // The user answers the not-ready question with these buttons, in order, as it appears.
    std::vector<Millis> asked;
    void answer(std::vector<bool> waits) {
        auto script = std::make_shared<std::vector<bool>>(std::move(waits));
        fw.loop.StartTimer(Millis(100), [this, script] {
            auto* dialog = edit.NotReadyDialog();
            if (!dialog || !dialog->Visible() || script->empty()) return;
            asked.push_back(fw.loop.Now());
            const bool wait = script->front();
            script->erase(script->begin());
            (wait ? dialog->OKButton : dialog->CancelButton).UserClick();
        });
    }
    int count(const std::string& event) const {
        return static_cast<int>(std::count(fw.events.begin(), fw.events.end(), event + "/Standard"));
    }
};

}  // namespace

TEST(DhtmlEditWait, CompleteDocumentPassesAtOnce) {
    Surface s;
    s.component->setDocumentHTML(kLateDoc);
    s.edit.domError = true;
    EXPECT_TRUE(s.edit.WaitDocumentReady());
    EXPECT_TRUE(s.edit.domError);  // left as it was
    EXPECT_TRUE(s.fw.events.empty());
    EXPECT_EQ(s.fw.loop.Now(), Millis(0));
}

TEST(DhtmlEditWait, DocumentReadyLateIsReadWhenComplete) {
    Loading s;
    s.completeAt(Millis(5000));
    std::string body;
    s.edit.RetrieveBodyDraft(body);
    EXPECT_EQ(body, "[quick]<P>Late body</P>");
    EXPECT_EQ(s.fw.loop.Now(), Millis(5000));
    EXPECT_EQ(s.count("TimersOff"), 1);
    EXPECT_EQ(s.count("TimersOn"), 1);
    EXPECT_EQ(s.edit.NotReadyDialog(), nullptr);  // never asked
    EXPECT_GE(s.fw.msgDlgUpdates, 4);            // the progress moved about once a second
    EXPECT_EQ(s.edit.RunningWaits(), 0);
    EXPECT_FALSE(s.edit.domError);
}

TEST(DhtmlEditWait, NeverReadyAsksAfterTheMaximumLoadTime) {
    // "Do not wait": the read goes on with the document as it is.
    Loading declined;
    declined.answer({false});
    std::string body;
    declined.edit.RetrieveBodyText(body);
    EXPECT_EQ(body, "Late body");
    ASSERT_EQ(declined.asked.size(), 1u);
    EXPECT_GE(declined.asked[0], Millis(20000));
    EXPECT_LT(declined.asked[0], Millis(20200));
    EXPECT_FALSE(declined.edit.domError);
    EXPECT_EQ(declined.edit.NotReadyDialog()->Caption(), "The Document Is Not Ready");

    // "Wait for Document", and the document completes 30 seconds later: no second question.
    Loading waited;
    waited.answer({true});
    waited.completeAt(Millis(50000));
    EXPECT_TRUE(waited.edit.WaitDocumentReady());
    EXPECT_EQ(waited.asked.size(), 1u);
    EXPECT_EQ(waited.fw.loop.Now(), Millis(50000));

    // Two minutes more and still nothing: asked again.
    Loading twice;
    twice.answer({true, false});
    twice.edit.WaitDocumentReady();
    ASSERT_EQ(twice.asked.size(), 2u);
    EXPECT_GE(twice.asked[1] - twice.asked[0], Millis(120000));
    EXPECT_EQ(twice.edit.RunningWaits(), 0);
}

TEST(DhtmlEditWait, MaximumLoadTimeZeroAsksAtOnce) {
    Loading s;
    s.fw.config.OpenConfiguration("<config><features><standard maxloadsec=\"0\"/></features></config>");
    s.edit.Init(&s.fw, s.component, &s.container, s.clean);
    s.answer({false});
    s.edit.WaitDocumentReady();
    ASSERT_EQ(s.asked.size(), 1u);
    EXPECT_LT(s.asked[0], Millis(200));
}

TEST(DhtmlEditWait, WaitStoppedFromInside) {
    Loading s;
    s.fw.loop.StartTimer(Millis(3000), [&] { s.edit.StopWaiting(); });
    std::string body = "kept";
    s.edit.RetrieveBodyDraft(body);
    EXPECT_EQ(s.fw.loop.Now(), Millis(3000));
    EXPECT_EQ(s.edit.NotReadyDialog(), nullptr);
    EXPECT_EQ(body, "[quick]<P>Late body</P>");  // a stopped wait counts as ready
}

TEST(DhtmlEditWait, BusyComponent) {
    // Busy with a complete document: the gate waits, and the first poll ends the wait.
    Surface s;
    s.component->setDocumentHTML(kLateDoc);
    s.component->setBusy(true);
    EXPECT_TRUE(s.edit.WaitDocumentReady());
    EXPECT_EQ(s.fw.events, (std::vector<std::string>{"TimersOff/Standard", "TimersOn/Standard"}));

    // The busy wait ends at its time-out with the component still busy.
    s.edit.WaitWhileBusy();
    EXPECT_EQ(s.fw.loop.Now(), Millis(7000));
    EXPECT_FALSE(s.edit.domError);
    // ... or when the component is no longer busy.
    s.fw.loop.StartTimer(Millis(2000), [&] { s.component->setBusy(false); });
    s.edit.WaitWhileBusy();
    EXPECT_EQ(s.fw.loop.Now(), Millis(9000));

    // A time-out of "0" does not wait at all.
    Surface none("<config><features><standard timeout=\"0\"/></features></config>");
    none.component->setBusy(true);
    none.edit.WaitWhileBusy();
    EXPECT_EQ(none.fw.loop.Now(), Millis(0));
}

TEST(DhtmlEditWait, TearDownInsideAWaitPausesThenReleases) {
    Loading s;
    s.fw.loop.StartTimer(Millis(2000), [&] {
        if (s.edit.RunningWaits() > 0) s.edit.ReleaseEditor();
    });
    std::string body = "kept";
    s.edit.RetrieveBodyDraft(body);
    EXPECT_EQ(body, "kept");
    EXPECT_EQ(s.fw.loop.Now(), Millis(12000));  // the full ten seconds of the pause
    EXPECT_EQ(s.edit.RunningWaits(), 0);
    EXPECT_EQ(s.edit.NotReadyDialog(), nullptr);
    EXPECT_FALSE(s.edit.WaitDocumentReady());  // nothing held any more
    EXPECT_EQ(s.fw.sheetsUnregistered, 1);

    // Without a running wait the tear-down does not pause.
    Surface idle;
    idle.edit.ReleaseEditor();
    EXPECT_EQ(idle.fw.loop.Now(), Millis(0));
}

TEST(DhtmlEditWait, ModificationMarksAndUndoSnapshotAcrossAWrite) {
    Surface s;
    std::string doc = "<html><body><p>First</p></body></html>";
    s.edit.InsertWholeHTML(doc);
    EXPECT_FALSE(s.edit.IsDirty());
    EXPECT_FALSE(s.edit.CanRestoreUndoSnapshot());  // none taken

    s.component->typeText("typed ");
    EXPECT_TRUE(s.edit.IsDirty());
    std::string typed;
    s.edit.RetrieveBodyText(typed);
    s.edit.SaveUndoSnapshot();
    EXPECT_FALSE(s.component->IsDirty());
    EXPECT_TRUE(s.edit.IsDirty());  // the own mark keeps the modification
    EXPECT_EQ(std::filesystem::path(s.edit.UndoFilePath()).filename(), "scrvundo.tmp");

    std::string other = "<html><body><p>Replaced</p></body></html>";
    s.edit.InsertWholeHTML(other);
    ASSERT_TRUE(s.edit.CanRestoreUndoSnapshot());
    s.edit.RestoreUndoSnapshot();
    std::string body;
    s.edit.RetrieveBodyText(body);
    EXPECT_EQ(body, typed);
    EXPECT_NE(typed.find("typed"), std::string::npos);
    EXPECT_FALSE(s.edit.CanRestoreUndoSnapshot());  // used
    EXPECT_TRUE(s.edit.IsDirty());                  // still modified after the undo

    s.edit.MarkUnmodified();
    EXPECT_FALSE(s.edit.IsDirty());
    s.edit.SaveUndoSnapshot();
    EXPECT_TRUE(s.edit.CanRestoreUndoSnapshot());
    s.component->typeText("x");
    EXPECT_FALSE(s.edit.CanRestoreUndoSnapshot());  // the user typed since

    CDhtmlEdit bare;
    EXPECT_FALSE(bare.IsDirty());
    EXPECT_THROW(bare.CanRestoreUndoSnapshot(), platform::com::ComError);
}

TEST(DhtmlEditWait, DocumentTextFallsBackToTheHtmlElement) {
    Surface s;
    s.component->setDocumentHTML("\xEF\xBB\xBF  <html><body><p>x</p></body></html>");
    EXPECT_EQ(s.edit.ReadDocumentHtml().rfind("<HTML>", 0), 0u);
}
