// The least that a Qt program does to edit a file: the yardstick for the IDE's start-up.
//
//     bare-window FILE
//
// Shows the file in a plain text box, with its name in the title, and saves it on Ctrl+S.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QShortcut>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 2)
        return 2;
    const QString fileName = QString::fromLocal8Bit(argv[1]);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 1;

    QMainWindow window;
    auto* text = new QPlainTextEdit(QString::fromUtf8(file.readAll()));
    window.setCentralWidget(text);
    window.setWindowTitle(QFileInfo(fileName).fileName());
    QObject::connect(new QShortcut(QKeySequence::Save, &window), &QShortcut::activated, [&] {
        QFile target(fileName);
        if (target.open(QIODevice::WriteOnly | QIODevice::Truncate))
            target.write(text->toPlainText().toUtf8());
    });
    window.resize(900, 700);
    window.show();
    return application.exec();
}
