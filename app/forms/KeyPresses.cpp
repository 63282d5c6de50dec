#include "app/forms/KeyPresses.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <unordered_map>

namespace {

// Keys whose repeats move through a list, a page or a text: holding them is meant to repeat.
bool IsMovingKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// A key that types or erases text in a box that takes text.
bool TypesText(const QObject* receiver, const QKeyEvent& key)
{
    const auto* widget = qobject_cast<const QWidget*>(receiver);
    if (widget == nullptr || !widget->testAttribute(Qt::WA_InputMethodEnabled))
        return false;
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0)
        return false;
    const QString text = key.text();
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

bool IsRepeatable(const QObject* receiver, const QKeyEvent& key)
{
    return IsMovingKey(key.key()) || TypesText(receiver, key);
}

class TKeyPressGate : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
            return false;
        // A window hands its key events on to its focus widget: the widget's turn decides.
        if (receiver->isWindowType())
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        // The same event again: passed on to the widget's parents, or handed on by a widget.
        const Seen seen{event, type, key->timestamp(), key->key(), key->isAutoRepeat()};
        if (!(seen == seen_)) {
            seen_ = seen;
            deliver_ = Decide(receiver, *key);
        }
        if (deliver_)
            return false;
        // Taken here: an accepted shortcut check lets no shortcut fire.
        event->accept();
        return true;
    }

private:
    struct KeyState {
        quint64 lastRelease = 0;
        QEvent::Type pressType = QEvent::None; // of the press not yet released
        quint64 pressTime = 0;
        bool newPress = false;   // the press not yet released is the first of a physical press
        QPointer<QObject> owner; // the widget that took the physical press
    };
    struct Seen {
        const QEvent* event = nullptr;
        QEvent::Type type = QEvent::None;
        quint64 time = 0;
        int key = 0;
        bool autoRepeat = false;
        bool operator==(const Seen& other) const
        {
            return event == other.event && type == other.type && time == other.time && key == other.key
                && autoRepeat == other.autoRepeat;
        }
    };

    bool Decide(QObject* receiver, const QKeyEvent& key)
    {
        KeyState& state = keys_[key.key()];
        const quint64 time = key.timestamp();
        if (key.type() == QEvent::KeyRelease) {
            const bool endsNewPress = state.pressType != QEvent::None && state.newPress;
            state.pressType = QEvent::None;
            state.newPress = false;
            state.lastRelease = time;
            if (receiver != state.owner)
                return false;
            return endsNewPress || IsRepeatable(receiver, key);
        }
        // A press is checked for shortcuts first, then comes as the key itself.
        const bool samePress = key.type() == QEvent::KeyPress && state.pressType == QEvent::ShortcutOverride
            && state.pressTime == time;
        if (!samePress) {
            // The server's repeat: a press of the time of the release before it. Events made
            // with no time carry zero.
            state.newPress = !key.isAutoRepeat() && (time == 0 || time != state.lastRelease);
        }
        state.pressType = key.type();
        state.pressTime = time;
        if (state.newPress) {
            state.owner = receiver;
            return true;
        }
        return receiver == state.owner && IsRepeatable(receiver, key);
    }

    std::unordered_map<int, KeyState> keys_;
    Seen seen_;
    bool deliver_ = true;
};

} // namespace

void InstallKeyPressGate()
{
    // The gate lives as long as its application; a later application gets a gate of its own.
    static QPointer<QObject> gate;
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || (gate != nullptr && gate->parent() == application))
        return;
    gate = new TKeyPressGate(application);
    application->installEventFilter(gate);
}
