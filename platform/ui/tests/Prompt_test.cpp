// Prompt_test.cpp - the scripted message box and the default buttons of the styles.
#include <gtest/gtest.h>

#include "platform/ui/Prompt.h"

using namespace platform::ui;

// Shows that a scripted answer is used up by the first box, that later boxes fall back to their
// style's default button, and that the calls are recorded in order.
TEST(ScriptedPrompt, AnswersTheScriptThenTheDefaultButton) {
    ScriptedPrompt p;
    p.answer(button::No);
    EXPECT_EQ(p.messageBox("Delete?", mb::YesNo | mb::IconQuestion, "Confirm"), button::No);
    EXPECT_EQ(p.messageBox("Delete?", mb::YesNo, "Confirm"), button::Yes);
    EXPECT_EQ(p.messageBox("Done", mb::OK, "Info"), button::OK);
    // ASSERT, because the lines below index entries 0 and 2.
    ASSERT_EQ(p.shown().size(), 3u);
    EXPECT_EQ(p.shown()[0].prompt, "Delete?");
    EXPECT_EQ(p.shown()[0].style, mb::YesNo | mb::IconQuestion);
    EXPECT_EQ(p.shown()[2].title, "Info");
    EXPECT_EQ(defaultButton(mb::RetryCancel), button::Retry);
    EXPECT_EQ(defaultButton(mb::AbortRetryIgnore | mb::SystemModal), button::Abort);
}
