/*
 * Checks the two message box functions with scripted answers: a queued answer is used first, then
 * a default, and each box is recorded so that a test can look at its text, icon and buttons
 * afterwards. Script, queue and record are shared by the whole process, so the fixture sets them
 * up anew for each test.
 */
#include <gtest/gtest.h>

#include "roDivuziTestHooks.h"

namespace {

class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // The second argument is the answer given once the queue is empty.
        TestScriptMsgBoxes(TRUE, 1);
        TestClearMsgBoxes();
    }
    // Some tests end with scripting off or another default, so both are set back here.
    void TearDown() override { TestScriptMsgBoxes(TRUE, 1); }
};

TEST_F(MessageBoxes, QueuedAnswersFirstThenTheDefault) {
    TestQueueMsgBoxAnswer(0);
    TestQueueMsgBoxAnswer(1);
    EXPECT_EQ(MavrinMsgBox(nullptr, kMsgIconQuestion, "first", 2), 0);
    EXPECT_EQ(MavrinMsgBox(nullptr, kMsgIconWarning, "second", 2), 1);
    EXPECT_EQ(MavrinMsgBox(nullptr, kMsgIconInfo, "third", 1), 1);
    TestScriptMsgBoxes(TRUE, 0);
    EXPECT_EQ(MavrinMsgBox(nullptr, kMsgIconError, "fourth", 2), 0);
    // Any answer other than 1 means "not confirmed".
    TestQueueMsgBoxAnswer(IDCANCEL);
    EXPECT_EQ(MavrinMsgBox(nullptr, kMsgIconError, "fifth", 2), 0);

    auto shown = TestGetMsgBoxes();
    // Boxes answered from the queue are recorded as well, in the order of the calls.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].text, "first");
    EXPECT_EQ(shown[0].iconKind, kMsgIconQuestion);
    EXPECT_EQ(shown[0].buttons, 2);
    EXPECT_EQ(shown[2].text, "third");
    EXPECT_EQ(shown[2].buttons, 1);
    EXPECT_EQ(shown[3].iconKind, kMsgIconError);
    TestClearMsgBoxes();
    EXPECT_TRUE(TestGetMsgBoxes().empty());
}

TEST_F(MessageBoxes, SystemBoxAnswersInThePlatformsTerms) {
    // An answer of 1 becomes the agreeing button of the box type and 0 the declining one. MB_OK
    // has a single button, so even 0 gives IDOK, while IDCANCEL passes through for MB_YESNOCANCEL.
    struct Case { UINT type; int answer; int result; };
    const Case cases[] = {
        {MB_OK | MB_ICONERROR, 0, IDOK},       {MB_OKCANCEL, 1, IDOK},   {MB_OKCANCEL, 0, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, 1, IDYES}, {MB_YESNO, 0, IDNO},      {MB_YESNOCANCEL, IDCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, 1, IDRETRY},           {MB_RETRYCANCEL, 0, IDCANCEL},
    };
    for (const Case& c : cases) {
        TestQueueMsgBoxAnswer(c.answer);
        EXPECT_EQ(MavrinSystemMsgBox(nullptr, "text", "caption", c.type), c.result) << c.type << " " << c.answer;
    }
    auto shown = TestGetMsgBoxes();
    ASSERT_EQ(shown.size(), std::size(cases));
    EXPECT_EQ(shown[0].caption, "caption");
    // The type is recorded in two parts, icon bits here and button bits below.
    EXPECT_EQ(shown[0].iconKind, static_cast<int>(MB_ICONERROR));
    EXPECT_EQ(shown[3].buttons, static_cast<int>(MB_YESNO));
}

TEST_F(MessageBoxes, TurningScriptingOffDropsQueuedAnswers) {
    TestQueueMsgBoxAnswer(0);
    TestScriptMsgBoxes(FALSE, 1);
    TestScriptMsgBoxes(TRUE, 1);
    // If the queued 0 had survived the switch, it would come back here instead of the default 1.
    EXPECT_EQ(MavrinMsgBox(nullptr, kMsgIconInfo, "x", 2), 1);
}

TEST_F(MessageBoxes, UnscriptedBoxesNeverWaitWithoutADisplay) {
    // The tests run on the headless driver: no box can be answered there, so none is shown.
    TestScriptMsgBoxes(FALSE, 1);
    // The default of 1 applies only while scripting is on; an unanswerable question counts as
    // declined, so nothing gets deleted.
    EXPECT_EQ(MavrinMsgBox(nullptr, kMsgIconQuestion, "delete?", 2), 0);
    EXPECT_EQ(MavrinSystemMsgBox(nullptr, "delete?", "caption", MB_YESNO), IDNO);
    EXPECT_EQ(MavrinSystemMsgBox(nullptr, "note", "caption", MB_OK), IDOK);
    EXPECT_EQ(TestGetMsgBoxes().size(), 3u);
}

}  // namespace
