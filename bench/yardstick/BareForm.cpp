// The least that a Qt program does to show a window of 200 controls: the yardstick for a Tessel program's start.
//
//     bare-form
//
// Makes the same widgets as the benchmark's Pascal form, in the same places, titled "Form200".
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("Form200");
    window.resize(840, 620);
    for (int row = 0; row < 50; ++row) {
        const int x = (row / 25) * 420, y = (row % 25) * 24;
        auto* label = new QLabel(QString("Label %1").arg(row), &window);
        label->setGeometry(x + 4, y + 4, 80, 20);
        auto* edit = new QLineEdit(QString("Edit %1").arg(row), &window);
        edit->setGeometry(x + 88, y + 2, 100, 22);
        auto* button = new QPushButton(QString("Button %1").arg(row), &window);
        button->setGeometry(x + 192, y + 2, 100, 22);
        auto* check = new QCheckBox(QString("Check %1").arg(row), &window);
        check->setGeometry(x + 296, y + 4, 100, 20);
    }
    window.show();
    return application.exec();
}
