#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>

class QEvent;
class QWidget;

// Keeps a window with a fixed single border as it is against the window manager: asks for no
// resizing (the Motif hints, where the platform is X11), returns it to its size when it is
// made full screen, maximised or resized by another program, and keeps its first place where
// the whole frame fits on the screen, else moves it inside once the window manager has framed
// it (during its first two seconds on the screen; after that, its place is the user's).
class FixedFrame : public QObject {
public:
    // For `window`, already at its fixed size and at its first place, before it is shown.
    explicit FixedFrame(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void askForNoResizing();
    void restore();
    void placeInside();

    QWidget& m_window;
    QElapsedTimer m_settling; // from the first time the window showed
};
