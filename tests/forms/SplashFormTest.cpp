/*
 * Exercises the splash window and the scopes that share the global SplashForm pointer. In these
 * tests a SplashScope's first flag asks for the window and its second for the wait cursor. The
 * first scope that asks creates and shows the window and owns it, and nested scopes write into the
 * same window. The owning scope deletes the window and clears the pointer when it ends, even on an
 * exception, and each scope gives back only its own cursor. Counter writes are held back to one
 * repaint per RepaintIntervalMs, and Flush puts the pending texts on the labels.
 */
#include "app/forms/SplashForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class SplashFormTest : public ::testing::Test {
protected:
    // Every test must start with no splash window left over.
    void SetUp() override { ASSERT_EQ(SplashForm, nullptr); }
    void TearDown() override
    {
        // A failing test must not leave a window or a cursor to the next one.
        EXPECT_EQ(SplashForm, nullptr);
        // The checks come first so a leak is reported. The delete and the cursor pops then clean
        // up anyway, so one failure does not spread to later tests.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        delete SplashForm;
        while (QApplication::overrideCursor() != nullptr)
            QApplication::restoreOverrideCursor();
    }
};

TEST_F(SplashFormTest, LayoutHasTheWindowsTextsAndSize)
{
    TSplashForm form;
    EXPECT_EQ(form.size(), QSize(180, 193));
    EXPECT_EQ(form.windowTitle(), "SplashForm");
    EXPECT_EQ(form.lLoading->text(), "Loading...");
    EXPECT_EQ(form.lCounter1->text(), "\\");
    EXPECT_EQ(form.lCounter2->text(), "/");
    EXPECT_EQ(form.lProgName1->text(), "Vostrel ");
    EXPECT_EQ(form.lProgName2->text(), " Detalization");
    EXPECT_EQ(form.lCounter1->geometry(), QRect(15, 168, 62, 13));
    EXPECT_EQ(form.lCounter2->geometry(), QRect(75, 168, 90, 13));
    EXPECT_EQ(form.lLoading->geometry(), QRect(19, 150, 137, 13));
    EXPECT_EQ(form.lProgName1->geometry(), QRect(14, 118, 57, 13));
    EXPECT_EQ(form.lProgName2->geometry(), QRect(75, 118, 92, 13));
    EXPECT_EQ(form.Image->geometry(), QRect(40, 11, 100, 100));
    EXPECT_EQ(form.Bevel->geometry(), QRect(10, 142, 160, 2));
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(SplashFormTest, OwningOperationCreatesShowsAndReleasesWindow)
{
    {
        // This scope is the first to ask, so it creates the window and owns it.
        SplashScope scope(true, true);
        ASSERT_NE(SplashForm, nullptr);
        EXPECT_TRUE(scope.Owns());
        EXPECT_TRUE(SplashForm->isVisible());
        EXPECT_EQ(scope.Form(), SplashForm);
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // Leaving the owning scope clears both the window and the cursor.
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SplashFormTest, NestedOperationWritesIntoOuterWindowAndLeavesItShowing)
{
    SplashScope outer(true, false);
    TSplashForm* window = SplashForm;
    // The QPointer becomes null when the window is deleted, which shows whether a scope released
    // it.
    QPointer<TSplashForm> alive(window);
    outer.Form()->SetCounter1(QStringLiteral("1/3"));
    {
        SplashScope inner(true, true);
        EXPECT_FALSE(inner.Owns());
        EXPECT_EQ(SplashForm, window);
        // 5000 writes in a quick loop; the nested end must still leave the last value on the
        // label.
        for (int i = 1; i <= 5000; ++i)
            inner.Form()->SetCounter2(i, 5000, false);
    }
    // The nested end leaves the window showing with its exact last values.
    ASSERT_FALSE(alive.isNull());
    EXPECT_EQ(SplashForm, window);
    EXPECT_TRUE(window->isVisible());
    // The form with a third argument of false gives "5000/5000", while the two-argument form gives
    // "3 / 9" below.
    EXPECT_EQ(window->lCounter2->text(), "5000/5000");
    EXPECT_EQ(window->lCounter1->text(), "1/3");
    // The outer scope did not ask for a cursor, so only the inner one was set, and it was given
    // back.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    outer.Release();
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(SplashForm, nullptr);
}

TEST_F(SplashFormTest, ThrowingOperationStillReleasesWindowAndCursor)
{
    QPointer<TSplashForm> alive;
    auto operation = [&] {
        SplashScope scope(true, true);
        alive = SplashForm;
        scope.Form()->SetCounter2(17, 2040);
        // The throw leaves through the scope's destructor, which must still release the window it
        // owns.
        throw std::runtime_error("read error");
    };
    EXPECT_THROW(operation(), std::runtime_error);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SplashFormTest, NestedOperationThatThrowsDoesNotReleaseOuterWindow)
{
    SplashScope outer(true, true);
    TSplashForm* window = SplashForm;
    auto nested = [&] {
        SplashScope inner(true, true);
        inner.Form()->SetCounter2(3, 9);
        throw std::runtime_error("bad line");
    };
    EXPECT_THROW(nested(), std::runtime_error);
    EXPECT_EQ(SplashForm, window);
    ASSERT_NE(SplashForm, nullptr);
    EXPECT_TRUE(SplashForm->isVisible());
    // The nested write before the throw shows on the label of the outer window.
    EXPECT_EQ(SplashForm->lCounter2->text(), "3 / 9");
    // Only the inner cursor was given back; the outer one is still set.
    EXPECT_NE(QApplication::overrideCursor(), nullptr);
    // Release and RestoreCursor end the outer scope's hold by hand before its destructor runs.
    outer.Release();
    outer.RestoreCursor();
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SplashFormTest, OperationThatDoesNotAskForWindowNeitherCreatesNorWrites)
{
    {
        SplashScope scope(false, false);
        EXPECT_EQ(SplashForm, nullptr);
        EXPECT_EQ(scope.Form(), nullptr);
        EXPECT_FALSE(scope.Owns());
    }
    EXPECT_EQ(SplashForm, nullptr);
}

TEST_F(SplashFormTest, TwoOwningOperationsInTurnEachOpenAndCloseTheirOwn)
{
    for (int run = 0; run < 2; ++run) {
        SplashScope scope(true, false);
        // Each pass starts with no window, so each scope is the owner, and its end clears the
        // pointer for the next pass.
        EXPECT_TRUE(scope.Owns()) << "run " << run;
    }
    EXPECT_EQ(SplashForm, nullptr);
}

TEST_F(SplashFormTest, HiddenWindowIsNotWrittenByNestedWriters)
{
    TSplashForm* hidden = new TSplashForm();
    // The window is created but never shown, so VisibleSplashForm returns null and nested writers
    // skip it.
    SplashForm = hidden;
    EXPECT_EQ(VisibleSplashForm(), nullptr);
    delete hidden; // clears the global it stood in
    EXPECT_EQ(SplashForm, nullptr);
}

TEST_F(SplashFormTest, ManyCounterWritesRepaintRarelyAndEndExact)
{
    SplashScope scope(true, false);
    TSplashForm* form = scope.Form();
    ASSERT_NE(form, nullptr);
    const int before = form->RepaintCount();
    QElapsedTimer clock;
    clock.start();
    constexpr int Records = 200000;
    for (int i = 1; i <= Records; ++i) {
        form->SetCounter1(QStringLiteral("1 / 1"));
        // 200000 writes in one tight loop, each setting both counters.
        form->SetCounter2(i, Records);
    }
    const qint64 ms = clock.elapsed();
    const int repaints = form->RepaintCount() - before;
    // At most one repaint per interval (plus the first one), however fast the loop ran.
    EXPECT_LE(repaints, ms / TSplashForm::RepaintIntervalMs + 2);
    // Counter2Text holds the latest text even when the label has not been repainted yet, and Flush
    // then puts it on the label.
    EXPECT_EQ(form->Counter2Text(), "200000 / 200000");
    form->Flush();
    EXPECT_EQ(form->lCounter1->text(), "1 / 1");
    EXPECT_EQ(form->lCounter2->text(), "200000 / 200000");
}

TEST_F(SplashFormTest, FirstWriteAfterAQuietSpellIsShownAtOnce)
{
    SplashScope scope(true, false);
    TSplashForm* form = scope.Form();
    form->Flush();
    QElapsedTimer wait;
    wait.start();
    // Busy-waits until more than one interval has passed since the Flush, so the next write is not
    // held back.
    while (wait.elapsed() <= TSplashForm::RepaintIntervalMs) {}
    form->SetCounter2(QStringLiteral("0 / 1"));
    EXPECT_EQ(form->lCounter2->text(), "0 / 1");
}

TEST_F(SplashFormTest, CountsOfAMillionRecordsFitTheirLabel)
{
    SplashScope scope(true, false);
    TSplashForm* form = scope.Form();
    form->SetCounter1(QStringLiteral("1 / 1"));
    form->SetCounter2(1000000, 1000000);
    form->Flush();
    const QLabel* label = form->lCounter2;
    EXPECT_EQ(label->text(), "1000000 / 1000000");
    // The label is 90 wide, and "1000000 / 1000000" must fit it in the label's font.
    EXPECT_LE(QFontMetrics(label->font()).horizontalAdvance(label->text()), label->width());
}

TEST_F(SplashFormTest, SetStateIsShownAtOnce)
{
    SplashScope scope(true, false);
    scope.Form()->SetState(QStringLiteral("Copying..."));
    EXPECT_EQ(scope.Form()->lLoading->text(), "Copying...");
}

TEST_F(SplashFormTest, StepSpinnerCyclesAndStartsByMode)
{
    TSplashForm form;
    struct Case {
        QString shown;
        unsigned char mode;
        QString next;
    };
    const Case cases[] = {
        {"|", 0, "/"},     {"/", 0, "-"},      {"-", 0, "\\"},    {"\\", 0, "|"}, {"1 / 1", 1, "/"},
        {"1 / 1", 2, "-"}, {"1 / 1", 3, "\\"}, {"1 / 1", 0, "|"}, {"", 7, "|"},
    };
    for (const Case& c : cases) {
        form.SetCounter1(c.shown);
        form.StepSpinner(c.mode);
        EXPECT_EQ(form.Counter1Text(), c.next) << c.shown.toStdString() << " mode " << int(c.mode);
    }
}

TEST_F(SplashFormTest, BusyCursorScopesNestAndBalance)
{
    {
        BusyCursorScope a;
        {
            BusyCursorScope b;
            // Restore gives back this scope's cursor once; the second call must leave the outer
            // scope's cursor in place.
            b.Restore();
            b.Restore(); // a second restore must not pop the outer cursor
            EXPECT_NE(QApplication::overrideCursor(), nullptr);
        }
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A scope built with false sets no cursor.
    BusyCursorScope off(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
