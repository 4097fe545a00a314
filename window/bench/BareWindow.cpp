// The least a Qt Widgets program does to show a window of the test window's size and title.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("bare window");
    window.setFixedSize(592, 175);
    window.show();
    return QApplication::exec();
}
