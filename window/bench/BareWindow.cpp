// The least a Qt Widgets program does to show a window of the test window's size. With
// --caption it also shows one line of text, which is what loading and drawing a font costs.
#include <QApplication>
#include <QLabel>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("bare window");
    window.setFixedSize(592, 175);
    if (argc > 1 && std::strcmp(argv[1], "--caption") == 0) {
        auto* caption = new QLabel("OK", &window);
        caption->move(8, 8);
    }
    window.show();
    return QApplication::exec();
}
