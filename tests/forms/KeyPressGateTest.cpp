// The key press gate on key events with the times an X server gives them: which events of a
// press, a hold or two taps reach which widget.
#include "app/forms/KeyPresses.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Notes the key events that reach a widget: "P100" a press at time 100, "R200" a release.
class Delivered : public QObject {
public:
    std::vector<std::string> Events;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            Events.push_back((event->type() == QEvent::KeyPress ? "P" : "R")
                             + std::to_string(static_cast<QKeyEvent*>(event)->timestamp()));
        return false;
    }
};

struct Sent {
    char type; // 'P' a press, 'R' a release, 'A' a press the toolkit flags as a repeat
    quint64 time;
    bool toOther = false; // to the second widget
};

struct GateCase {
    std::string name;
    bool lineEdit; // the widgets take text
    int key;
    QString text;
    std::vector<Sent> sent;
    std::vector<std::string> first;  // what reaches the first widget
    std::vector<std::string> second; // what reaches the second
};

void PrintTo(const GateCase& c, std::ostream* out)
{
    *out << c.name;
}

// A held key as the X server sends it: a press, then release and press pairs of one time.
const std::vector<Sent> kHold{{'P', 100}, {'R', 760}, {'P', 760}, {'R', 800}, {'P', 800}, {'R', 1500}};
const std::vector<std::string> kWholeHold{"P100", "R760", "P760", "R800", "P800", "R1500"};
const std::vector<std::string> kPressAndFirstRelease{"P100", "R760"};

std::vector<GateCase> Cases()
{
    return {
        {"HeldCommandKeyInAList", false, Qt::Key_Delete, {}, kHold, kPressAndFirstRelease, {}},
        {"HeldFunctionKeyInAList", false, Qt::Key_F8, {}, kHold, kPressAndFirstRelease, {}},
        {"HeldMovingKeyInAList", false, Qt::Key_Down, {}, kHold, kWholeHold, {}},
        {"HeldLetterInATextBox", true, Qt::Key_A, QStringLiteral("a"), kHold, kWholeHold, {}},
        {"HeldDeleteInATextBox", true, Qt::Key_Delete, {}, kHold, kWholeHold, {}},
        {"HeldReturnInATextBox", true, Qt::Key_Return, QStringLiteral("\r"), kHold, kPressAndFirstRelease, {}},
        {"TwoTaps",
         false,
         Qt::Key_Delete,
         {},
         {{'P', 100}, {'R', 150}, {'P', 300}, {'R', 350}},
         {"P100", "R150", "P300", "R350"},
         {}},
        {"RepeatsFlaggedByTheToolkit",
         false,
         Qt::Key_F5,
         {},
         {{'P', 100}, {'A', 760}, {'A', 800}, {'R', 1500}},
         {"P100"},
         {}},
        {"ReleaseOfAPressMadeElsewhere", false, Qt::Key_Escape, {}, {{'P', 100, true}, {'R', 160}}, {}, {"P100"}},
        {"HoldThatMovesToAnotherWidget",
         false,
         Qt::Key_Return,
         {},
         {{'P', 100}, {'R', 760, true}, {'P', 760, true}, {'R', 800, true}, {'P', 800, true}, {'R', 1500, true}},
         {"P100"},
         {}},
        {"ReleaseWithoutItsPress", false, Qt::Key_Delete, {}, {{'R', 100}}, {}, {}},
        {"EventsWithoutTimes",
         false,
         Qt::Key_Delete,
         {},
         {{'P', 0}, {'R', 0}, {'P', 0}, {'R', 0}},
         {"P0", "R0", "P0", "R0"},
         {}},
    };
}

class KeyPressGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(KeyPressGateTest, LetsThroughOnlyWhatAPressMeans)
{
    const GateCase& c = GetParam();
    InstallKeyPressGate();
    std::unique_ptr<QWidget> first;
    std::unique_ptr<QWidget> second;
    if (c.lineEdit) {
        first = std::make_unique<QLineEdit>();
        second = std::make_unique<QLineEdit>();
    } else {
        first = std::make_unique<QTreeWidget>();
        second = std::make_unique<QTreeWidget>();
    }
    Delivered toFirst;
    Delivered toSecond;
    first->installEventFilter(&toFirst);
    second->installEventFilter(&toSecond);
    for (const Sent& sent : c.sent) {
        const QEvent::Type type = sent.type == 'R' ? QEvent::KeyRelease : QEvent::KeyPress;
        QKeyEvent key(type, c.key, Qt::NoModifier, c.text, sent.type == 'A');
        key.setTimestamp(sent.time);
        QApplication::sendEvent(sent.toOther ? second.get() : first.get(), &key);
    }
    EXPECT_EQ(toFirst.Events, c.first);
    EXPECT_EQ(toSecond.Events, c.second);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyPressGateTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<GateCase>& info) { return info.param.name; });

} // namespace
