#pragma once

#include <QObject>
#include <QPoint>

class QEvent;
class QWidget;

// Keeps a window with a fixed single border as it is against the window manager: asks for no
// resizing (the Motif hints, where the platform is X11), returns it to its size when it is
// made full screen, maximised or resized by another program, and keeps its first place where
// the whole frame fits on the screen, else moves it inside once the frame is known.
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
    bool m_placed = false;
};
