// One physical key press is one command, however long the key is held.
//
// The X server repeats a held key as pairs of a release and a press of one time, which
// the toolkit flags as repeats only when it happens to see both at once. The gate sees
// every key event before any window does and tells a held key's repeats from a new
// press by the events' times. A press that is new reaches its widget; the first release
// after it reaches the same widget (a command on the release acts then, once). Repeats,
// and the releases between them, reach only that widget, and only where holding a key
// is meant to repeat it: the moving keys, and typing into a text box. Everything else
// of a hold is dropped: a command's key runs its command once, a shortcut fires once,
// and a key held on a question answers it once, its repeats never reaching the window
// beneath.
#pragma once

// Puts the gate in front of every key event of the application; once, however often called.
// Every window with keys that run commands calls it when it is made.
void InstallKeyPressGate();
